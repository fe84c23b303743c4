#include "store/publish_queue.h"

#include <algorithm>

namespace orvo::store::publish_queue {

namespace {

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
  LastError    TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS PublishQueue_Order ON PublishQueue (PageRank, Enqueued);
)sql";

std::string now(const Database& db) {
  return db.dialect().now_ms();
}

// See store/work.cpp: SQLite lets one writer in at a time and needs none.
std::string skip_locked(const Database& db) {
  return db.dialect().kind() == EngineKind::kPostgres ? " FOR UPDATE SKIP LOCKED" : "";
}

}  // namespace

void create_table(Database& db) {
  db.execute_script(kTable);
}

void enqueue(Database& db, const std::string& key, int rank) {
  db.execute(
      "INSERT INTO PublishQueue (PageKey, PageRank, Enqueued, Changed, Version, Owner, "
      "TakenVersion, LeaseUntil, Attempts, LastError) VALUES (?, ?, " +
          now(db) + ", " + now(db) +
          ", 1, '', 0, 0, 0, '') ON CONFLICT (PageKey) DO UPDATE SET Changed = "
          "excluded.Changed, Version = PublishQueue.Version + 1, LeaseUntil = CASE WHEN "
          "PublishQueue.Owner = '' THEN 0 ELSE PublishQueue.LeaseUntil END",
      {key, rank});
}

void enqueue_all(Database& db, const std::vector<std::pair<std::string, int>>& pages) {
  // Rows per statement: well under either engine's limit of parameters.
  constexpr size_t kChunk = 200;
  for (size_t start = 0; start < pages.size(); start += kChunk) {
    const size_t end = std::min(pages.size(), start + kChunk);
    std::string sql =
        "INSERT INTO PublishQueue (PageKey, PageRank, Enqueued, Changed, Version, Owner, "
        "TakenVersion, LeaseUntil, Attempts, LastError) VALUES ";
    Params params;
    for (size_t i = start; i < end; ++i) {
      sql += (i == start ? "" : ", ") + std::string("(?, ?, ") + now(db) + ", " + now(db) +
             ", 1, '', 0, 0, 0, '')";
      params.emplace_back(pages[i].first);
      params.emplace_back(pages[i].second);
    }
    sql +=
        " ON CONFLICT (PageKey) DO UPDATE SET Changed = excluded.Changed, Version = "
        "PublishQueue.Version + 1, LeaseUntil = CASE WHEN PublishQueue.Owner = '' THEN 0 ELSE "
        "PublishQueue.LeaseUntil END";
    db.execute(sql, params);
  }
}

namespace {

// The rank of a stored key, as publish/page_key.cpp gives each kind.
constexpr const char* kRankOfKey =
    "CASE WHEN PageKey LIKE 'article:%' THEN 0 WHEN PageKey LIKE 'review:%' THEN 1 "
    "WHEN PageKey = 'site-index' THEN 3 WHEN PageKey LIKE 'category-feed:%' OR PageKey = "
    "'site-feed' THEN 4 WHEN PageKey = 'sitemap' THEN 5 ELSE 2 END";

void enqueue_selected(Database& db, const std::string& where, const Params& params) {
  db.execute(
      "INSERT INTO PublishQueue (PageKey, PageRank, Enqueued, Changed, Version, Owner, "
      "TakenVersion, LeaseUntil, Attempts, LastError) SELECT PageKey, " +
          std::string(kRankOfKey) + ", " + now(db) + ", " + now(db) +
          ", 1, '', 0, 0, 0, '' FROM (SELECT DISTINCT PageKey FROM PageDeps WHERE " + where +
          ") AS pages WHERE true ON CONFLICT (PageKey) DO UPDATE SET Changed = "
          "excluded.Changed, Version = PublishQueue.Version + 1, LeaseUntil = CASE WHEN "
          "PublishQueue.Owner = '' THEN 0 ELSE PublishQueue.LeaseUntil END",
      params);
}

}  // namespace

void enqueue_pages_with(Database& db, const page_deps::Dep& dep) {
  enqueue_selected(db, "Kind = ? AND Subject = ? AND Shown = ?",
                   {dep.kind, dep.subject, dep.shown});
}

void enqueue_pages_about(Database& db, const std::vector<std::string>& kinds,
                         const std::string& subject) {
  if (kinds.empty()) return;
  std::string in;
  Params params;
  for (const std::string& kind : kinds) {
    in += in.empty() ? "?" : ", ?";
    params.emplace_back(kind);
  }
  params.emplace_back(subject);
  enqueue_selected(db, "Kind IN (" + in + ") AND Subject = ?", params);
}

std::vector<Taken> take(Database& db, const std::string& taker, int limit) {
  std::vector<Taken> taken;
  // An idle publisher asks often: a read finds nothing to take without the
  // write lock that a take holds on SQLite. An entry that comes after the
  // read waits for the next ask.
  if (db.query("SELECT 1 FROM PublishQueue WHERE LeaseUntil <= " + now(db) + " LIMIT 1").eof())
    return taken;
  db.transaction([&] {
    // A failed entry waiting for its retry holds no rank back: a page
    // that cannot be written would otherwise stop every list.
    Cursor row = db.query(
        "SELECT PageKey, PageRank, Version, Attempts FROM PublishQueue WHERE LeaseUntil <= " +
            now(db) +
            " AND PageRank <= (SELECT coalesce(min(PageRank), 2147483647) FROM PublishQueue "
            "WHERE Owner <> '' OR LeaseUntil = 0) ORDER BY PageRank, Enqueued, PageKey LIMIT ?" +
            skip_locked(db),
        {std::max(limit, 0)});
    for (; !row.eof(); row.next())
      taken.push_back({row.field(0).text(), static_cast<int>(row.field(1).integer()),
                       row.field(2).integer(), row.field(3).integer()});
    // The rows are locked (PostgreSQL) or the file is (SQLite): no other
    // taker changed them since the SELECT.
    for (const Taken& t : taken)
      db.execute("UPDATE PublishQueue SET Owner = ?, TakenVersion = Version, LeaseUntil = " +
                     now(db) + " + ? WHERE PageKey = ?",
                 {taker, kLeaseMs, t.key});
  });
  return taken;
}

void renew(Database& db, const std::string& taker) {
  db.execute("UPDATE PublishQueue SET LeaseUntil = " + now(db) + " + ? WHERE Owner = ?",
             {kLeaseMs, taker});
}

bool done(Database& db, const std::string& key, std::int64_t taken_version) {
  bool gone = false;
  db.transaction([&] {
    gone = db.execute("DELETE FROM PublishQueue WHERE PageKey = ? AND Version = ?",
                      {key, taken_version}) == 1;
    // Enqueued again meanwhile: taken again at once, by whoever comes
    // first. Only the take of that version is let go: another taker may
    // hold the entry since this one's lease ran out.
    if (!gone)
      db.execute(
          "UPDATE PublishQueue SET Owner = '', LeaseUntil = 0 WHERE PageKey = ? AND "
          "TakenVersion = ? AND Owner <> ''",
          {key, taken_version});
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
  db.execute("UPDATE PublishQueue SET Owner = '', LeaseUntil = 0 WHERE Owner = ?", {taker});
}

Stats stats(Database& db) {
  Cursor row =
      db.query("SELECT count(*), coalesce(" + now(db) + " - min(Enqueued), 0) FROM PublishQueue");
  return {row.field(0).integer(), std::max<std::int64_t>(0, row.field(1).integer())};
}

}  // namespace orvo::store::publish_queue
