#include "host/shared_login_throttle.h"

#include <functional>

#include "store/db_clock.h"
#include "store/login_brake.h"

namespace orvo::host {

namespace {

using std::chrono::milliseconds;

std::int64_t ms(milliseconds t) {
  return static_cast<std::int64_t>(t.count());
}

namespace brake = store::login_brake;

// Takes the row's write lock where the engine locks rows, making the row first.
BrakeRecord locked_record(store::Database& db, const std::string& address,
                          const std::string& user) {
  const brake::Record r = brake::locked(db, address, user);
  return {static_cast<int>(r.failures), static_cast<int>(r.in_flight), milliseconds(r.last_attempt),
          milliseconds(r.next_try)};
}

void write_record(store::Database& db, const std::string& address, const std::string& user,
                  const BrakeRecord& r, milliseconds t) {
  if (brake_forgotten(r, t)) return brake::drop(db, address, user);
  brake::write(db, address, user, {r.failures, r.in_flight, ms(r.last_attempt), ms(r.next_try)});
}

using Step = std::function<void(BrakeRecords&, milliseconds)>;

// Runs `step` on both records of the attempt in one transaction that holds
// their rows, so that attempts at once on several servers are taken one by
// one. The account's row is always locked first: two steps never wait for
// each other's rows. `clock` says the time on the transaction's connection.
void with_records(store::ConnectionPool& pool, const std::string& address, const std::string& user,
                  const std::function<milliseconds(store::Database&)>& clock, const Step& step) {
  pool.with([&](store::Database& db) {
    db.transaction([&] {
      BrakeRecords r;
      r.account = locked_record(db, kEveryAddress, user);
      r.address = locked_record(db, address, user);
      // Read once the rows are held: a wait for them does not age the time.
      const milliseconds t = clock(db);
      step(r, t);
      write_record(db, kEveryAddress, user, r.account, t);
      write_record(db, address, user, r.address, t);
    });
  });
}

}  // namespace

milliseconds SharedLoginThrottle::now(store::Database& db) const {
  return now_ ? *now_ : milliseconds(store::database_now_ms(db));
}

Admission SharedLoginThrottle::begin_attempt(const std::string& address, const std::string& user) {
  const auto clock = [this](store::Database& db) { return now(db); };
  Admission admission;
  with_records(pool_, address, user, clock,
               [&](BrakeRecords& r, milliseconds t) { admission = brake_begin(r, t); });
  // The records that would start afresh anyway need no row.
  pool_.with([&](store::Database& db) {
    const milliseconds t = now(db);
    const auto forget_before = std::chrono::duration_cast<milliseconds>(t - kBrakeForgetAfter);
    brake::drop_settled(db, ms(forget_before), ms(t));
  });
  return admission;
}

void SharedLoginThrottle::end_attempt(const std::string& address, const std::string& user,
                                      LoginOutcome outcome) {
  with_records(
      pool_, address, user, [this](store::Database& db) { return now(db); },
      [&](BrakeRecords& r, milliseconds t) { brake_end(r, outcome, t); });
}

}  // namespace orvo::host
