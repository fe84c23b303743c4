// The pages waiting to be rewritten in the background (table
// `PublishQueue`): one row per page, named by its key's text
// (publish/page_key.h), so that a burst of changes to one page makes one
// write. A change enqueues its pages inside its own transaction; a server's
// publisher takes entries, writes their pages and marks them done.
//
// An entry carries its rank (the order of writing: a page before the pages
// that link to it), the time of its first enqueue, a version that every
// enqueue counts up, and the attempts and last error of failed writes. A
// taker holds its entries until a lease runs out, so those of a server that
// was killed come back; `done` removes an entry only when it was not
// enqueued again since it was taken, since the page written then may miss
// the newer change; it then waits only for the changes after the take. An
// entry is taken only when no entry of a lower rank waits, or is held, for
// a change as old as its own: the pages a list links to are on disk before
// the list, and a page that every change touches still gets its turn.
//
// Times are milliseconds on the database's clock (store/db_clock.h), as in
// store/work.h. Each call is one statement or one transaction on the given
// connection; `enqueue` joins the caller's transaction when one is open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/database.h"
#include "store/page_deps.h"

namespace orvo::store::publish_queue {

// How long a taker's hold on an entry lasts without being renewed.
inline constexpr std::int64_t kLeaseMs = 5'000;
// A failed entry waits this long times its attempts (at most kMostRetryMs)
// before it is taken again.
inline constexpr std::int64_t kRetryMs = 1'000;
inline constexpr std::int64_t kMostRetryMs = 60'000;

struct Taken {
  std::string key;
  int rank = 0;
  std::int64_t version = 0;   // to hand to `done`
  std::int64_t attempts = 0;  // failed writes before this take
};

struct Stats {
  std::int64_t length = 0;         // entries pending or held
  std::int64_t oldest_age_ms = 0;  // since the first enqueue of the oldest; 0 when empty
};

// Creates the table when missing (the schema step calls it).
void create_table(Database& db);

// Records that the page `key` of `rank` must be written: a new entry, or
// the entry already there counted up, its newest change now. An entry held
// back after a failure becomes takeable at once.
void enqueue(Database& db, const std::string& key, int rank);

// `enqueue` of each of `pages` (key text, rank), in a few statements, all
// as of the database time `at` (store/db_clock.h): the pages of one change
// come at one time, so that the order of writing is their ranks'.
void enqueue_all(Database& db, const std::vector<std::pair<std::string, int>>& pages,
                 std::int64_t at);

// `enqueue` of every page that recorded `dep` exactly (store/page_deps.h),
// or of every page that recorded a row of one of `kinds` about `subject`:
// one statement each, however many pages. Their ranks are those of
// publish/page_key.h, read from the key's kind.
void enqueue_pages_with(Database& db, const page_deps::Dep& dep, std::int64_t at);
void enqueue_pages_about(Database& db, const std::vector<std::string>& kinds,
                         const std::string& subject, std::int64_t at);

// Takes up to `limit` entries for `taker`, with a lease, oldest change
// first, each once no lower rank holds back a change as old (a failed entry
// waiting for its retry holds back none). Entries held by another taker are passed over (on
// PostgreSQL without waiting for them).
std::vector<Taken> take(Database& db, const std::string& taker, int limit);

// Renews the leases of the entries `taker` holds.
void renew(Database& db, const std::string& taker);

// The page of an entry taken at `taken_version` is on disk: the entry goes,
// unless it was enqueued again since, when it is handed back for another
// take (true: it went).
bool done(Database& db, const std::string& key, std::int64_t taken_version);

// `done` of each (key, taken version), in one transaction; how many went.
size_t done_all(Database& db, const std::vector<std::pair<std::string, std::int64_t>>& pages);

// Writing the page of an entry taken at `taken_version` failed with
// `error`: it is handed back, and waits before it is taken again.
void failed(Database& db, const std::string& key, std::int64_t taken_version,
            const std::string& error);

// Hands back every entry `taker` holds, for anyone to take at once.
void give_back(Database& db, const std::string& taker);

Stats stats(Database& db);

}  // namespace orvo::store::publish_queue
