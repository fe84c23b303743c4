/*
 * Keeps one row of attempt counters per address and user pair. `locked` and the `write` or `drop`
 * that follows belong in one transaction, since the row lock ends with it.
 */
#include "store/login_brake.h"

namespace orvo::store::login_brake {

Record locked(Database& db, const std::string& address, const std::string& user) {
  db.execute(
      "INSERT INTO LoginBrakeRecord (Address, UserName, Failures, InFlight, LastAttempt, NextTry) "
      "VALUES (?, ?, 0, 0, 0, 0) ON CONFLICT (Address, UserName) DO NOTHING",
      {address, user});
  // Changes no value, but takes the write lock before the SELECT: otherwise two transactions on
  // one pair could read the same counts and one would overwrite the other's.
  db.execute("UPDATE LoginBrakeRecord SET InFlight = InFlight WHERE Address = ? AND UserName = ?",
             {address, user});
  Cursor row = db.query(
      "SELECT Failures, InFlight, LastAttempt, NextTry FROM LoginBrakeRecord WHERE Address = ? AND "
      "UserName = ?",
      {address, user});
  return {row.field(0).integer(), row.field(1).integer(), row.field(2).integer(),
          row.field(3).integer()};
}

void write(Database& db, const std::string& address, const std::string& user, const Record& r) {
  db.execute(
      "UPDATE LoginBrakeRecord SET Failures = ?, InFlight = ?, LastAttempt = ?, NextTry = ? "
      "WHERE Address = ? AND UserName = ?",
      {r.failures, r.in_flight, r.last_attempt, r.next_try, address, user});
}

void drop(Database& db, const std::string& address, const std::string& user) {
  db.execute("DELETE FROM LoginBrakeRecord WHERE Address = ? AND UserName = ?", {address, user});
}

void drop_settled(Database& db, std::int64_t attempt_before, std::int64_t now) {
  // Both must hold: a pair whose last attempt is old but whose NextTry is still ahead keeps its
  // row.
  db.execute("DELETE FROM LoginBrakeRecord WHERE LastAttempt < ? AND NextTry <= ?",
             {attempt_before, now});
}

}  // namespace orvo::store::login_brake
