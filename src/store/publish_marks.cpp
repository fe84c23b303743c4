#include "store/publish_marks.h"

#include "store/publish_queue.h"
#include "store/schema.h"

namespace orvo::store::publish_marks {

namespace {

constexpr const char* kTable = R"sql(
CREATE TABLE IF NOT EXISTS PublishMarks (
  NewsID  BIGINT PRIMARY KEY,
  Changed BIGINT NOT NULL
);
)sql";

// When a failed entry failed, as far as its row tells: one waiting for its
// retry waits `failed`'s pause from then on; one taken again since is past
// its pause.
std::string failed_at() {
  using namespace publish_queue;
  const std::string wait = "CASE WHEN Attempts * " + std::to_string(kRetryMs) + " > " +
                           std::to_string(kMostRetryMs) + " THEN " + std::to_string(kMostRetryMs) +
                           " ELSE Attempts * " + std::to_string(kRetryMs) + " END";
  return "(LeaseUntil - " + wait + ")";
}

}  // namespace

void create_table(Database& db) {
  // Made only when missing: a CREATE INDEX, even of one that is there, waits
  // for the table's writers, and a server starting during a run would then
  // deadlock with them (PostgreSQL).
  if (!has_column(db, "PublishMarks", "NewsID")) db.execute_script(kTable);
}

void mark(Database& db, std::int64_t news_id) {
  // The mark never moves back, should the clock: an older mark counts more
  // entries as pending, never fewer.
  db.execute("INSERT INTO PublishMarks (NewsID, Changed) VALUES (?, " + db.dialect().now_ms() +
                 ") ON CONFLICT (NewsID) DO UPDATE SET Changed = CASE WHEN excluded.Changed > "
                 "PublishMarks.Changed THEN excluded.Changed ELSE PublishMarks.Changed END",
             {news_id});
}

LiveState state(Database& db, std::int64_t news_id) {
  // One statement: the mark and the queue are read at one moment.
  Cursor row = db.query(
      "SELECT m.Changed, (SELECT count(*) FROM PublishQueue q WHERE q.Enqueued <= m.Changed), "
      "(SELECT count(*) FROM PublishQueue q WHERE q.Enqueued <= m.Changed AND q.Attempts > 0), "
      "(SELECT q.LastError FROM PublishQueue q WHERE q.Enqueued <= m.Changed AND q.Attempts > 0 "
      "ORDER BY " +
          failed_at() + " DESC, q.PageKey LIMIT 1) FROM PublishMarks m WHERE m.NewsID = ?",
      {news_id});
  LiveState s;
  if (row.eof()) return s;
  s.known = true;
  s.changed_ms = row.field(0).integer();
  s.pending = row.field(1).integer();
  s.failing = row.field(2).integer();
  s.last_error = row.field(3).is_null() ? "" : row.field(3).text();
  s.live = s.pending == 0;
  return s;
}

}  // namespace orvo::store::publish_marks
