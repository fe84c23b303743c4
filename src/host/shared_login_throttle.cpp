#include "host/shared_login_throttle.h"

namespace orvo::host {

namespace {

using std::chrono::milliseconds;

}  // namespace

milliseconds SharedLoginThrottle::now() const {
  return now_ ? *now_
              : std::chrono::duration_cast<milliseconds>(
                    std::chrono::system_clock::now().time_since_epoch());
}

long SharedLoginThrottle::begin_attempt(const std::string& address) {
  const milliseconds t = now();
  return pool_.with([&](store::Database& db) {
    long wait = 0;
    // Read, decided and written in one transaction that holds the address's
    // row, so attempts made at once on several servers are counted one by one.
    db.transaction([&] {
      db.execute(
          "INSERT INTO LoginBrake (Address, Attempts, LastAttempt, NextTry) VALUES (?, 0, 0, 0) "
          "ON CONFLICT (Address) DO NOTHING",
          {address});
      // Takes the row's write lock where the engine locks rows.
      db.execute("UPDATE LoginBrake SET Attempts = Attempts WHERE Address = ?", {address});
      BrakeRecord r;
      {
        store::Cursor row = db.query(
            "SELECT Attempts, LastAttempt, NextTry FROM LoginBrake WHERE Address = ?", {address});
        r.attempts = static_cast<int>(row.field("Attempts").integer());
        r.last_attempt = milliseconds(row.field("LastAttempt").integer());
        r.next_try = milliseconds(row.field("NextTry").integer());
      }
      wait = brake_attempt(r, t);
      if (wait > 0) return;
      db.execute(
          "UPDATE LoginBrake SET Attempts = ?, LastAttempt = ?, NextTry = ? WHERE Address = ?",
          {r.attempts, static_cast<std::int64_t>(r.last_attempt.count()),
           static_cast<std::int64_t>(r.next_try.count()), address});
      // The addresses that would start afresh anyway need no row.
      const auto forget_before = std::chrono::duration_cast<milliseconds>(t - kBrakeForgetAfter);
      db.execute(
          "DELETE FROM LoginBrake WHERE LastAttempt < ? AND NextTry <= ?",
          {static_cast<std::int64_t>(forget_before.count()), static_cast<std::int64_t>(t.count())});
    });
    return wait;
  });
}

void SharedLoginThrottle::succeeded(const std::string& address) {
  pool_.with([&](store::Database& db) {
    db.execute("DELETE FROM LoginBrake WHERE Address = ?", {address});
  });
}

}  // namespace orvo::host
