#include "store/work.h"

#include <chrono>
#include <limits>

#include "base/text.h"

namespace orvo::store::work {

namespace {

// The starter's own slices never run out: its run ends with it.
constexpr std::int64_t kForGood = std::numeric_limits<std::int64_t>::max();
// A run silent for this long is gone for good; its rows are dropped.
constexpr std::int64_t kDeadRunMs = 10 * 60'000;

// What a claim's SELECT adds so that servers claiming at once pass over each
// other's rows instead of queueing on them. The one place where the engines
// differ here: SQLite lets one writing transaction through at a time (BEGIN
// IMMEDIATE), so its claims never meet and it needs nothing. The take that
// follows still checks the state, so a row freed and retaken between the
// two statements is never taken twice.
std::string skip_locked(const Database& db) {
  return db.dialect().kind() == EngineKind::kPostgres ? " FOR UPDATE SKIP LOCKED" : "";
}

std::string ids_text(const std::vector<std::int64_t>& ids) {
  std::string out;
  for (const std::int64_t id : ids) out += (out.empty() ? "" : ",") + std::to_string(id);
  return out;
}

std::vector<std::int64_t> ids_of(const std::string& text) {
  std::vector<std::int64_t> ids;
  if (text.empty()) return ids;
  for (const std::string& part : text::split(text, ','))
    if (const auto id = text::parse_integer(part)) ids.push_back(*id);
  return ids;
}

SliceState::Kind kind_of(const std::string& state) {
  if (state == "open") return SliceState::kOpen;
  if (state == "taken") return SliceState::kTaken;
  if (state == "done") return SliceState::kDone;
  if (state == "failed") return SliceState::kFailed;
  return SliceState::kGone;
}

constexpr const char* kSliceColumns =
    "RunID, SliceNo, CategoryID, FolderPath, NewsIDs, FirstCounter, Total";

Slice slice_of(const Cursor& row) {
  Slice s;
  s.run_id = row.field("RunID").text();
  s.number = static_cast<int>(row.field("SliceNo").integer());
  s.category_id = row.field("CategoryID").text();
  s.folder_path = row.field("FolderPath").text();
  s.news_ids = ids_of(row.field("NewsIDs").text());
  s.first_counter = static_cast<long>(row.field("FirstCounter").integer());
  s.total = static_cast<long>(row.field("Total").integer());
  return s;
}

// Takes the slice when it is still free at `now`: open, or taken with its
// lease run out. Checked and changed in one statement, so of two servers
// taking one slice at once only one succeeds.
bool take(Database& db, const std::string& run_id, int number, const std::string& owner,
          std::int64_t now, std::int64_t until) {
  return db.execute(
             "UPDATE RegenSlice SET State = 'taken', Owner = ?, LeaseUntil = ? WHERE RunID = ? "
             "AND SliceNo = ? AND (State = 'open' OR (State = 'taken' AND LeaseUntil < ?))",
             {owner, until, run_id, number, now}) == 1;
}

}  // namespace

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void beat_server(Database& db, const std::string& server_id, std::int64_t now) {
  db.execute(
      "INSERT INTO RegenServer (ServerID, Beat) VALUES (?, ?) "
      "ON CONFLICT (ServerID) DO UPDATE SET Beat = excluded.Beat",
      {server_id, now});
}

void forget_server(Database& db, const std::string& server_id) {
  db.execute("DELETE FROM RegenServer WHERE ServerID = ?", {server_id});
}

bool other_servers_active(Database& db, const std::string& server_id, std::int64_t now) {
  return db.query("SELECT count(*) FROM RegenServer WHERE ServerID <> ? AND Beat > ?",
                  {server_id, now - kBeatFreshMs})
             .field(0)
             .integer() > 0;
}

void open_run(Database& db, const std::string& run_id, const std::string& starter,
              const std::string& snapshot, std::int64_t now) {
  db.execute("INSERT INTO RegenRun (RunID, Starter, Beat, Snapshot) VALUES (?, ?, ?, ?)",
             {run_id, starter, now, snapshot});
}

void beat_run(Database& db, const std::string& run_id, std::int64_t now) {
  db.execute("UPDATE RegenRun SET Beat = ? WHERE RunID = ?", {now, run_id});
}

void close_run(Database& db, const std::string& run_id) {
  db.transaction([&] {
    db.execute("DELETE FROM RegenSlice WHERE RunID = ?", {run_id});
    db.execute("DELETE FROM RegenRun WHERE RunID = ?", {run_id});
  });
}

void post_slices(Database& db, const std::vector<Slice>& slices) {
  db.transaction([&] {
    for (const Slice& s : slices)
      db.execute(
          "INSERT INTO RegenSlice (RunID, SliceNo, CategoryID, FolderPath, NewsIDs, FirstCounter, "
          "Total, State, Owner, LeaseUntil, Output) VALUES (?, ?, ?, ?, ?, ?, ?, 'open', '', 0, "
          "'')",
          {s.run_id, s.number, s.category_id, s.folder_path, ids_text(s.news_ids),
           static_cast<std::int64_t>(s.first_counter), static_cast<std::int64_t>(s.total)});
  });
}

bool take_slice(Database& db, const std::string& run_id, int number, const std::string& owner,
                std::int64_t now) {
  return take(db, run_id, number, owner, now, kForGood);
}

std::optional<int> take_next_own(Database& db, const std::string& run_id, int first,
                                 const std::string& owner, std::int64_t now) {
  std::optional<int> taken;
  db.transaction([&] {
    for (;;) {
      Cursor row = db.query(
          "SELECT SliceNo FROM RegenSlice WHERE RunID = ? AND SliceNo >= ? AND State = 'open' "
          "ORDER BY SliceNo LIMIT 1" +
              skip_locked(db),
          {run_id, first});
      if (row.eof()) return;
      const int number = static_cast<int>(row.field(0).integer());
      if (take(db, run_id, number, owner, now, kForGood)) {
        taken = number;
        return;
      }
    }
  });
  return taken;
}

SliceState slice_state(Database& db, const std::string& run_id, int number) {
  Cursor row = db.query(
      "SELECT State, Owner, LeaseUntil, Output FROM RegenSlice WHERE RunID = ? AND SliceNo = ?",
      {run_id, number});
  if (row.eof()) return {};
  return {kind_of(row.field("State").text()), row.field("Owner").text(),
          row.field("LeaseUntil").integer(), row.field("Output").text()};
}

std::optional<Slice> take_foreign_slice(Database& db, const std::string& owner, std::int64_t now) {
  std::optional<Slice> taken;
  db.transaction([&] {
    for (;;) {
      Cursor row = db.query(
          std::string("SELECT ") + kSliceColumns +
              " FROM RegenSlice WHERE (State = 'open' OR (State = 'taken' AND LeaseUntil < ?)) "
              "AND RunID IN (SELECT RunID FROM RegenRun WHERE Starter <> ? AND Beat > ?) "
              "ORDER BY RunID, SliceNo LIMIT 1" +
              skip_locked(db),
          {now, owner, now - kBeatFreshMs});
      if (row.eof()) return;
      Slice s = slice_of(row);
      if (take(db, s.run_id, s.number, owner, now, now + kLeaseMs)) {
        taken = std::move(s);
        return;
      }
    }
  });
  return taken;
}

std::string run_snapshot(Database& db, const std::string& run_id) {
  Cursor row = db.query("SELECT Snapshot FROM RegenRun WHERE RunID = ?", {run_id});
  return row.eof() ? "" : row.field(0).text();
}

void renew_leases(Database& db, const std::string& run_id, const std::string& owner,
                  std::int64_t now) {
  db.execute(
      "UPDATE RegenSlice SET LeaseUntil = ? WHERE RunID = ? AND Owner = ? AND State = 'taken'",
      {now + kLeaseMs, run_id, owner});
}

bool settle_slice(Database& db, const Slice& slice, const std::string& owner, bool failed,
                  const std::string& output) {
  return db.execute(
             "UPDATE RegenSlice SET State = ?, Output = ? WHERE RunID = ? AND SliceNo = ? AND "
             "Owner = ? AND State = 'taken'",
             {failed ? "failed" : "done", output, slice.run_id, slice.number, owner}) == 1;
}

void give_back_slices(Database& db, const std::string& owner) {
  db.execute(
      "UPDATE RegenSlice SET State = 'open', Owner = '', LeaseUntil = 0 WHERE Owner = ? AND "
      "State = 'taken'",
      {owner});
}

void drop_dead_runs(Database& db, std::int64_t now) {
  db.transaction([&] {
    db.execute("DELETE FROM RegenSlice WHERE RunID IN (SELECT RunID FROM RegenRun WHERE Beat < ?)",
               {now - kDeadRunMs});
    db.execute("DELETE FROM RegenRun WHERE Beat < ?", {now - kDeadRunMs});
  });
}

}  // namespace orvo::store::work
