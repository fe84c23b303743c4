// The rows of `NewsDrafts` (store/newsroom_tables.h): articles not yet
// published, kept, submitted for review, scheduled, and the one step that
// makes a draft the article it became.
//
// `id` is a DraftID. `fields` is the editor's form, urlencoded; the store
// keeps it as it is given. Times are the server's local time as text
// ("YYYY-MM-DD HH:MM:SS"), apart from the claim's `ClaimedUntil`, which is
// milliseconds on the database's clock (store/db_clock.h) because several
// servers compare it. A published draft is never changed again: every
// change below leaves it alone and reports 0 rows. `where` is the caller's
// place, so that a failure names it.
#pragma once

#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

#include "store/database.h"

namespace orvo::store::drafts {

using Where = std::source_location;

inline constexpr const char* kDraft = "draft";
inline constexpr const char* kReview = "review";
inline constexpr const char* kScheduled = "scheduled";
inline constexpr const char* kPublished = "published";

struct Draft {
  std::int64_t id = 0;
  std::string state, author, chain, title, created_at, changed_at, changed_by;
  std::string publish_at, scheduled_by, last_error, fields;
  std::int64_t news_id = 0;
};

// What the editor gives a draft: its list columns and its form.
struct Content {
  std::string chain, title, fields;
};

// The new draft's DraftID; state "draft", made by `by` at `at`.
std::int64_t create(Database& db, const Content& content, const std::string& by,
                    const std::string& at, Where where = Where::current());
std::optional<Draft> find(Database& db, std::int64_t id, Where where = Where::current());

// The content changed by `by` at `at`; the state stays.
int change(Database& db, std::int64_t id, const Content& content, const std::string& by,
           const std::string& at, Where where = Where::current());
// State "review" (submitted) or "draft" (kept, or taken back from a schedule:
// the time and the last error go).
int set_state(Database& db, std::int64_t id, const std::string& state, const std::string& by,
              const std::string& at, Where where = Where::current());
// State "scheduled" at `publish_at`, by `by` (whose rights the publish runs
// with); a claim on the old time goes, and so does the last error.
int schedule(Database& db, std::int64_t id, const std::string& publish_at, const std::string& by,
             const std::string& at, Where where = Where::current());
int remove(Database& db, std::int64_t id, Where where = Where::current());

// The drafts not published: of `author` (every state), or in `state` (of
// anyone), the last changed first.
std::vector<Draft> of_author(Database& db, const std::string& author,
                             Where where = Where::current());
std::vector<Draft> in_state(Database& db, const std::string& state, Where where = Where::current());

// Claims one scheduled draft due at `now` (its `PublishAt` not later) that
// no server holds, or whose holder's claim ran out, for `owner` for
// `lease_ms`; its DraftID, or none when no draft is due.
std::optional<std::int64_t> claim_due(Database& db, const std::string& now,
                                      const std::string& owner, std::int64_t lease_ms,
                                      Where where = Where::current());
// Lets go of `owner`'s claim; when `error` is given, the draft goes back to
// "draft" with it as its `LastError` (the publish failed), unless it was
// published or changed meanwhile.
int release(Database& db, std::int64_t id, const std::string& owner,
            const std::optional<std::string>& error, Where where = Where::current());

// Inside the transaction that stores article `news_id`: the draft becomes
// "published" as that article. False when it is published already (or gone),
// and then the caller must store nothing.
bool mark_published(Database& db, std::int64_t id, std::int64_t news_id,
                    Where where = Where::current());

}  // namespace orvo::store::drafts
