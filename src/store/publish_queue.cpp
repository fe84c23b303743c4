#include "store/publish_queue.h"

#include <algorithm>

#include "store/keyed_lock.h"
#include "store/schema.h"

namespace orvo::store::publish_queue {

namespace {

// `Enqueued` is when the oldest change the page does not show yet came;
// `Taken` when the entry was last taken.
// `LeaseUntil` is when a held entry may be taken by another, or when a
// failed one may be tried again; 0 for an entry nobody holds. `Owner` is
// '' for an entry nobody holds; `TakenVersion` the version it was taken at.
constexpr const char* kTable = R"sql(
CREATE TABLE IF NOT EXISTS PublishQueue (
  PageKey      TEXT NOT NULL PRIMARY KEY,
  PageRank     INTEGER NOT NULL,
  Enqueued     BIGINT NOT NULL,
  Changed      BIGINT NOT NULL,
  Version      BIGINT NOT NULL,
  Owner        TEXT NOT NULL,
  TakenVersion BIGINT NOT NULL,
  LeaseUntil   BIGINT NOT NULL,
  Attempts     INTEGER NOT NULL,
  LastError    TEXT NOT NULL,
  Taken        BIGINT NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS PublishQueue_Order ON PublishQueue (PageRank, Enqueued);
)sql";

std::string now(const Database& db) {
  return db.dialect().now_ms();
}

// Writers that change several entries in one transaction, in whatever
// order their pages come, take this lock first: two such writers could
// otherwise each hold a row the other waits for (PostgreSQL; SQLite lets
// one writer in at a time anyway). Held to the end of the caller's
// transaction, or of its own when there is none.
template <class Body>
void with_queue_lock(Database& db, Body&& body) {
  const auto locked = [&] {
    lock_key(db, "publish-queue", "");
    body();
  };
  if (db.in_transaction())
    locked();
  else
    db.transaction(locked);
}

// See store/work.cpp: SQLite lets one writer in at a time and needs none.
std::string skip_locked(const Database& db) {
  return db.dialect().kind() == EngineKind::kPostgres ? " FOR UPDATE SKIP LOCKED" : "";
}

// The columns an enqueue gives, and what it does to an entry already there:
// counted up, its newest change now, and takeable at once unless held.
constexpr const char* kInsert =
    "INSERT INTO PublishQueue (PageKey, PageRank, Enqueued, Changed, Version, Owner, "
    "TakenVersion, LeaseUntil, Attempts, LastError) ";
constexpr const char* kUpsert =
    " ON CONFLICT (PageKey) DO UPDATE SET Changed = excluded.Changed, Version = "
    "PublishQueue.Version + 1, LeaseUntil = CASE WHEN PublishQueue.Owner = '' THEN 0 ELSE "
    "PublishQueue.LeaseUntil END";

}  // namespace

void create_table(Database& db) {
  // Made only when missing: a CREATE INDEX, even of one that is there, waits
  // for the table's writers, and a server starting during a run would then
  // deadlock with them (PostgreSQL).
  if (!has_column(db, "PublishQueue", "PageKey")) db.execute_script(kTable);
  // A queue made before takes were timed.
  if (!has_column(db, "PublishQueue", "Taken"))
    db.execute("ALTER TABLE PublishQueue ADD COLUMN Taken BIGINT NOT NULL DEFAULT 0");
}

void enqueue(Database& db, const std::string& key, int rank) {
  with_queue_lock(db, [&] {
    db.execute(std::string(kInsert) + "VALUES (?, ?, " + now(db) + ", " + now(db) +
                   ", 1, '', 0, 0, 0, '')" + kUpsert,
               {key, rank});
  });
}

void enqueue_all(Database& db, const std::vector<std::pair<std::string, int>>& pages,
                 std::int64_t at) {
  if (pages.empty()) return;
  // Rows per statement: well under either engine's limit of parameters.
  constexpr size_t kChunk = 200;
  with_queue_lock(db, [&] {
    for (size_t start = 0; start < pages.size(); start += kChunk) {
      const size_t end = std::min(pages.size(), start + kChunk);
      std::string sql = std::string(kInsert) + "VALUES ";
      Params params;
      for (size_t i = start; i < end; ++i) {
        sql += (i == start ? "" : ", ") + std::string("(?, ?, ?, ?, 1, '', 0, 0, 0, '')");
        params.emplace_back(pages[i].first);
        params.emplace_back(pages[i].second);
        params.emplace_back(at);
        params.emplace_back(at);
      }
      db.execute(sql + kUpsert, params);
    }
  });
}

namespace {

// The rank of a stored key, as publish/page_key.cpp gives each kind.
constexpr const char* kRankOfKey =
    "CASE WHEN PageKey LIKE 'article:%' THEN 0 WHEN PageKey LIKE 'review:%' THEN 1 "
    "WHEN PageKey = 'site-index' THEN 3 WHEN PageKey LIKE 'category-feed:%' OR PageKey = "
    "'site-feed' THEN 4 WHEN PageKey = 'sitemap' THEN 5 ELSE 2 END";

void enqueue_selected(Database& db, const std::string& where, Params params, std::int64_t at) {
  params.insert(params.begin(), {Value(at), Value(at)});
  with_queue_lock(db, [&] {
    // "WHERE true": SQLite reads an ON CONFLICT after a bare FROM as a join's.
    db.execute(std::string(kInsert) + "SELECT PageKey, " + kRankOfKey +
                   ", CAST(? AS BIGINT), CAST(? AS BIGINT), 1, '', 0, 0, 0, '' FROM (SELECT "
                   "DISTINCT PageKey FROM PageDeps WHERE " +
                   where + ") AS pages WHERE true" + kUpsert,
               params);
  });
}

}  // namespace

void enqueue_pages_with(Database& db, const page_deps::Dep& dep, std::int64_t at) {
  enqueue_selected(db, "Kind = ? AND Subject = ? AND Shown = ?", {dep.kind, dep.subject, dep.shown},
                   at);
}

void enqueue_pages_about(Database& db, const std::vector<std::string>& kinds,
                         const std::string& subject, std::int64_t at) {
  if (kinds.empty()) return;
  std::string in;
  Params params;
  for (const std::string& kind : kinds) {
    in += in.empty() ? "?" : ", ?";
    params.emplace_back(kind);
  }
  params.emplace_back(subject);
  enqueue_selected(db, "Kind IN (" + in + ") AND Subject = ?", params, at);
}

std::vector<Taken> take(Database& db, const std::string& taker, int limit) {
  std::vector<Taken> taken;
  // An idle publisher asks often: a read finds nothing to take without the
  // write lock that a take holds on SQLite. An entry that comes after the
  // read waits for the next ask.
  if (db.query("SELECT 1 FROM PublishQueue WHERE LeaseUntil <= " + now(db) + " LIMIT 1").eof())
    return taken;
  db.transaction([&] {
    // An entry waits for the pages of lower rank that changes as old as
    // its own wait for: the pages a list links to are written before it,
    // and a list that every change touches still comes in its turn. A
    // failed entry waiting for its retry holds nothing back: a page that
    // cannot be written would otherwise stop every list.
    Cursor row = db.query(
        "SELECT PageKey, PageRank, Version, Attempts FROM PublishQueue AS q WHERE LeaseUntil <= " +
            now(db) +
            " AND NOT EXISTS (SELECT 1 FROM PublishQueue AS lower WHERE lower.PageRank < "
            "q.PageRank AND lower.Enqueued <= q.Enqueued AND (lower.Owner <> '' OR "
            "lower.LeaseUntil = 0)) ORDER BY Enqueued, PageRank, PageKey LIMIT ?" +
            skip_locked(db),
        {std::max(limit, 0)});
    for (; !row.eof(); row.next())
      taken.push_back({row.field(0).text(), static_cast<int>(row.field(1).integer()),
                       row.field(2).integer(), row.field(3).integer()});
    // The rows are locked (PostgreSQL) or the file is (SQLite): no other
    // taker changed them since the SELECT.
    for (const Taken& t : taken)
      db.execute("UPDATE PublishQueue SET Owner = ?, TakenVersion = Version, Taken = " + now(db) +
                     ", LeaseUntil = " + now(db) + " + ? WHERE PageKey = ?",
                 {taker, kLeaseMs, t.key});
  });
  return taken;
}

void renew(Database& db, const std::string& taker) {
  with_queue_lock(db, [&] {
    db.execute("UPDATE PublishQueue SET LeaseUntil = " + now(db) + " + ? WHERE Owner = ?",
               {kLeaseMs, taker});
  });
}

namespace {

bool settle(Database& db, const std::string& key, std::int64_t taken_version) {
  const bool gone = db.execute("DELETE FROM PublishQueue WHERE PageKey = ? AND Version = ?",
                               {key, taken_version}) == 1;
  // Enqueued again meanwhile: taken again at once, by whoever comes
  // first. Only the take of that version is let go: another taker may
  // hold the entry since this one's lease ran out.
  // The page written shows every change that came before its take; one
  // whose time was read before the take but that committed after it
  // counts from its own time.
  if (!gone)
    db.execute(
        "UPDATE PublishQueue SET Owner = '', LeaseUntil = 0, Enqueued = CASE WHEN Taken < "
        "Changed THEN Taken ELSE Changed END WHERE PageKey = ? AND TakenVersion = ? AND Owner <> "
        "''",
        {key, taken_version});
  return gone;
}

}  // namespace

bool done(Database& db, const std::string& key, std::int64_t taken_version) {
  bool gone = false;
  db.transaction([&] { gone = settle(db, key, taken_version); });
  return gone;
}

size_t done_all(Database& db, const std::vector<std::pair<std::string, std::int64_t>>& pages) {
  size_t gone = 0;
  if (pages.empty()) return gone;
  with_queue_lock(db, [&] {
    for (const auto& [key, version] : pages) gone += settle(db, key, version) ? 1 : 0;
  });
  return gone;
}

void failed(Database& db, const std::string& key, std::int64_t taken_version,
            const std::string& error) {
  db.execute(
      "UPDATE PublishQueue SET Owner = '', Attempts = Attempts + 1, LastError = ?, "
      "LeaseUntil = " +
          now(db) +
          " + CASE WHEN (Attempts + 1) * ? > ? THEN ? ELSE (Attempts + 1) * ? END WHERE "
          "PageKey = ? AND TakenVersion = ? AND Owner <> ''",
      {error, kRetryMs, kMostRetryMs, kMostRetryMs, kRetryMs, key, taken_version});
}

void give_back(Database& db, const std::string& taker) {
  with_queue_lock(db, [&] {
    db.execute("UPDATE PublishQueue SET Owner = '', LeaseUntil = 0 WHERE Owner = ?", {taker});
  });
}

Stats stats(Database& db) {
  Cursor row =
      db.query("SELECT count(*), coalesce(" + now(db) + " - min(Enqueued), 0) FROM PublishQueue");
  return {row.field(0).integer(), std::max<std::int64_t>(0, row.field(1).integer())};
}

}  // namespace orvo::store::publish_queue
