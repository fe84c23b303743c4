// The statements of the LoginBrakeRecord table: the login brake's record of
// one (address, user) pair, shared by the servers of one database. Times are
// milliseconds since the epoch on the database's clock (store/db_clock.h).
#pragma once

#include <cstdint>
#include <string>

#include "store/database.h"

namespace orvo::store::login_brake {

struct Record {
  std::int64_t failures = 0, in_flight = 0, last_attempt = 0, next_try = 0;
};

// The pair's record, made when missing, with its row's write lock taken
// where the engine locks rows (inside a transaction).
Record locked(Database& db, const std::string& address, const std::string& user);
void write(Database& db, const std::string& address, const std::string& user, const Record& r);
void drop(Database& db, const std::string& address, const std::string& user);
// Drops every record whose last attempt is before `attempt_before` and whose
// wait is over at `now`.
void drop_settled(Database& db, std::int64_t attempt_before, std::int64_t now);

}  // namespace orvo::store::login_brake
