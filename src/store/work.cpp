/*
 * Shares out the slices of regeneration runs through database rows, so that servers need no other
 * channel between them. A starter opens a run, posts its slices, then takes them without a lease;
 * a helper takes slices of other servers' live runs with a lease, renews it and settles them. Both
 * sides claim through `take`, whose conditional update decides who wins, and `settle_slice` checks
 * the owner again before it records output. Starters and servers must keep beating, or their rows
 * stop counting and are later tidied away.
 */
#include "store/work.h"

#include <limits>

#include "base/text.h"

namespace orvo::store::work {

namespace {

// The starter's own slices never run out: its run ends with it.
constexpr std::int64_t kForGood = std::numeric_limits<std::int64_t>::max();

// What a claim's SELECT adds so that servers claiming at once pass over each
// other's rows instead of queueing on them. The one place where the engines
// differ here: SQLite lets one writing transaction through at a time (BEGIN
// IMMEDIATE), so its claims never meet and it needs nothing. The take that
// follows still checks the state, so a row freed and retaken between the
// two statements is never taken twice.
std::string skip_locked(const Database& db) {
  // The clause must end the SELECT, after its LIMIT. PostgreSQL holds the row lock until the
  // transaction ends, which is why the callers put the SELECT and the take in one transaction.
  return db.dialect().kind() == EngineKind::kPostgres ? " FOR UPDATE SKIP LOCKED" : "";
}

// IDs 12, 15 and 18 become "12,15,18", the form `ids_of` reads back in the same order.
std::string ids_text(const std::vector<std::int64_t>& ids) {
  std::string out;
  for (const std::int64_t id : ids) out += (out.empty() ? "" : ",") + std::to_string(id);
  return out;
}

// A part that is not a whole number is dropped without an error, so the result can be shorter than
// the list in the text.
std::vector<std::int64_t> ids_of(const std::string& text) {
  std::vector<std::int64_t> ids;
  if (text.empty()) return ids;
  for (const std::string& part : text::split(text, ','))
    if (const auto id = text::parse_integer(part)) ids.push_back(*id);
  return ids;
}

// The words must match those that `post_slices`, `take` and `settle_slice` write. An unknown word
// reads as gone, just like a missing row.
SliceState::Kind kind_of(const std::string& state) {
  if (state == "open") return SliceState::kOpen;
  if (state == "taken") return SliceState::kTaken;
  if (state == "done") return SliceState::kDone;
  if (state == "failed") return SliceState::kFailed;
  return SliceState::kGone;
}

// `slice_of` reads its fields by these names, so a field added there must be added here too.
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

// The database's clock, as SQL: every time compared here is read there.
std::string now(const Database& db) {
  return db.dialect().now_ms();
}

// Takes the slice when it is still free: open, or taken with its lease run
// out. Checked and changed in one statement, so of two servers taking one
// slice at once only one succeeds. A lease of none holds for good.
bool take(Database& db, const std::string& run_id, int number, const std::string& owner,
          std::optional<std::int64_t> lease_ms) {
  // Both forms hold exactly one placeholder, so the parameter list below fits either. With a lease
  // of 5,000 at clock 1,000,000 the slice is held until 1,005,000. `kForGood` is bound as it
  // stands, since adding the clock to the largest integer would overflow.
  const std::string until = lease_ms ? now(db) + " + ?" : "?";
  // Done and failed slices match neither state, so a settled slice is not handed out again.
  // Retaking overwrites `Owner`, and that is what shuts the former holder out of `settle_slice`.
  return db.execute("UPDATE RegenSlice SET State = 'taken', Owner = ?, LeaseUntil = " + until +
                        " WHERE RunID = ? AND SliceNo = ? AND (State = 'open' OR (State = "
                        "'taken' AND LeaseUntil < " +
                        now(db) + "))",
                    {owner, lease_ms ? *lease_ms : kForGood, run_id, number}) == 1;
}

}  // namespace

// The first beat creates the row and later ones move its time, so a server needs no separate
// registration and a row that was tidied away returns with the next beat.
void beat_server(Database& db, const std::string& server_id) {
  db.execute("INSERT INTO RegenServer (ServerID, Beat) VALUES (?, " + now(db) +
                 ") ON CONFLICT (ServerID) DO UPDATE SET Beat = excluded.Beat",
             {server_id});
}

void forget_server(Database& db, const std::string& server_id) {
  db.execute("DELETE FROM RegenServer WHERE ServerID = ?", {server_id});
}

// With the clock at 10,000 a beat of 7,001 is fresh and one of 7,000 is not.
bool other_servers_active(Database& db, const std::string& server_id) {
  return db.query("SELECT count(*) FROM RegenServer WHERE ServerID <> ? AND Beat > " + now(db) +
                      " - ?",
                  {server_id, kBeatFreshMs})
             .field(0)
             .integer() > 0;
}

void open_run(Database& db, const std::string& run_id, const std::string& starter,
              const std::string& snapshot) {
  db.execute(
      "INSERT INTO RegenRun (RunID, Starter, Beat, Snapshot) VALUES (?, ?, " + now(db) + ", ?)",
      {run_id, starter, snapshot});
}

bool run_active(Database& db) {
  return db.query("SELECT count(*) FROM RegenRun WHERE Beat > " + now(db) + " - ?", {kBeatFreshMs})
             .field(0)
             .integer() > 0;
}

// Unlike `beat_server` this does not create a row: a run that was closed or dropped stays gone.
void beat_run(Database& db, const std::string& run_id) {
  db.execute("UPDATE RegenRun SET Beat = " + now(db) + " WHERE RunID = ?", {run_id});
}

// One transaction, so no other server sees the run half removed. A helper still working on one of
// its slices then gets false from `settle_slice`.
void close_run(Database& db, const std::string& run_id) {
  db.transaction([&] {
    db.execute("DELETE FROM RegenSlice WHERE RunID = ?", {run_id});
    db.execute("DELETE FROM RegenRun WHERE RunID = ?", {run_id});
  });
}

// The slices appear together or not at all. Helpers find them through the run's row, so `open_run`
// comes first.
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

bool take_slice(Database& db, const std::string& run_id, int number, const std::string& owner) {
  return take(db, run_id, number, owner, std::nullopt);
}

// Looks at open slices alone: one whose helper's lease ran out is left to `take_slice`. From 4 on,
// with 4 taken, 5 done and 6 open, it takes 6. An empty result does not mean the run is finished,
// as others may still hold slices.
std::optional<int> take_next_own(Database& db, const std::string& run_id, int first,
                                 const std::string& owner) {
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
      if (take(db, run_id, number, owner, std::nullopt)) {
        taken = number;
        return;
      }
    }
  });
  return taken;
}

// The lease is compared in SQL to stay on the database's clock. Read `lease_over` for a taken
// slice only: an open one has `LeaseUntil` 0 and so shows true as well.
SliceState slice_state(Database& db, const std::string& run_id, int number) {
  Cursor row = db.query("SELECT State, Owner, Output, CASE WHEN LeaseUntil < " + now(db) +
                            " THEN 1 ELSE 0 END AS LeaseOver FROM RegenSlice WHERE RunID = ? AND "
                            "SliceNo = ?",
                        {run_id, number});
  if (row.eof()) return {};
  return {kind_of(row.field("State").text()), row.field("Owner").text(),
          row.field("LeaseOver").integer() != 0, row.field("Output").text()};
}

// `owner` must be the same ID the server gives `open_run` as starter, or it would be offered its
// own slices. Slices of a run whose beat is stale are not handed out, even when open.
std::optional<Slice> take_foreign_slice(Database& db, const std::string& owner) {
  std::optional<Slice> taken;
  db.transaction([&] {
    for (;;) {
      Cursor row = db.query(
          std::string("SELECT ") + kSliceColumns +
              " FROM RegenSlice WHERE (State = 'open' OR (State = 'taken' AND LeaseUntil < " +
              now(db) +
              ")) AND RunID IN (SELECT RunID FROM RegenRun WHERE Starter <> ? AND Beat > " +
              now(db) + " - ?) ORDER BY RunID, SliceNo LIMIT 1" + skip_locked(db),
          {owner, kBeatFreshMs});
      if (row.eof()) return;
      // Copied before the take, yet still right after it: the take changes the state, owner and
      // lease, none of which a `Slice` carries.
      Slice s = slice_of(row);
      if (take(db, s.run_id, s.number, owner, kLeaseMs)) {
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

// The new end counts from now, not from the old end: renewed at 20,000, a lease runs to 25,000. A
// late renewal still works if nobody has retaken the slice. Slices taken for good must not pass
// through here, as their endless lease would become a short one.
void renew_leases(Database& db, const std::string& run_id, const std::string& owner) {
  db.execute("UPDATE RegenSlice SET LeaseUntil = " + now(db) +
                 " + ? WHERE RunID = ? AND Owner = ? AND State = 'taken'",
             {kLeaseMs, run_id, owner});
}

// The lease time is not checked: a slow owner may still settle while no one has retaken the slice.
// A second call for the same slice returns false, since the state is no longer taken.
bool settle_slice(Database& db, const Slice& slice, const std::string& owner, bool failed,
                  const std::string& output) {
  return db.execute(
             "UPDATE RegenSlice SET State = ?, Output = ? WHERE RunID = ? AND SliceNo = ? AND "
             "Owner = ? AND State = 'taken'",
             {failed ? "failed" : "done", output, slice.run_id, slice.number, owner}) == 1;
}

// Covers the owner's taken slices in every run, so it must not still be working on any of them.
void give_back_slices(Database& db, const std::string& owner) {
  db.execute(
      "UPDATE RegenSlice SET State = 'open', Owner = '', LeaseUntil = 0 WHERE Owner = ? AND "
      "State = 'taken'",
      {owner});
}

// Slices go before runs because the subquery finds them through the run rows. A run silent for
// more than 3 seconds but less than 10 minutes gets no new helpers, yet keeps its rows and can
// resume with its next beat.
void drop_dead_runs(Database& db) {
  db.transaction([&] {
    db.execute("DELETE FROM RegenSlice WHERE RunID IN (SELECT RunID FROM RegenRun WHERE Beat < " +
                   now(db) + " - ?)",
               {kDeadRunMs});
    db.execute("DELETE FROM RegenRun WHERE Beat < " + now(db) + " - ?", {kDeadRunMs});
    db.execute("DELETE FROM RegenServer WHERE Beat < " + now(db) + " - ?", {kDeadServerMs});
  });
}

}  // namespace orvo::store::work
