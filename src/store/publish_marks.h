// When each article last changed (table `PublishMarks`, one row per
// NewsID), to tell an editor whether the site shows the change yet.
//
// A change marks its article inside its own transaction, after it enqueued
// the pages it alters (store/publish_queue.h). The queue does not say whose
// pages an entry holds, so an article is live when no entry is left that was
// first enqueued at or before its mark: such an entry may hold one of its
// pages (an enqueue of a pending page keeps the entry's first time), and
// entries enqueued later belong to later changes. An article never marked
// (changed before marks were kept) counts as live.
//
// Times are milliseconds on the database's clock (store/db_clock.h), as in
// the queue. Each call is one statement on the given connection; `mark`
// joins the caller's transaction when one is open.
#pragma once

#include <cstdint>
#include <string>

#include "store/database.h"

namespace orvo::store::publish_marks {

struct LiveState {
  bool known = false;  // the article has a mark; when not, it counts as live
  bool live = true;
  std::int64_t pending = 0;  // queue entries that may hold its pages
  std::int64_t failing = 0;  // of those, entries whose writes failed so far
  std::string last_error;    // of the failing entry that failed last; "" when none
  std::int64_t changed_ms = 0;
};

// Creates the table when missing (the schema step calls it).
void create_table(Database& db);

// Records that article `news_id` changed now. Call it after the change's
// enqueues: an entry first enqueued after the mark is taken for a later
// change's.
void mark(Database& db, std::int64_t news_id);

LiveState state(Database& db, std::int64_t news_id);

}  // namespace orvo::store::publish_marks
