// The statements of the SharedSession table: the sessions that the servers
// sharing one database keep there. A session is found by the digest of its
// id (never the id itself); times are milliseconds since the epoch on the
// database's clock (store/db_clock.h), which every server reads alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "store/database.h"

namespace orvo::store::sessions {

struct Row {
  std::string values;  // packed name/value pairs
  std::int64_t timeout_minutes = 0;
  std::int64_t last_use = 0;
  std::int64_t now = 0;  // the database's clock as the row was read
};

// Drops every session unused for longer than its time-out at `now`.
void drop_expired(Database& db, std::int64_t now);
void insert(Database& db, const std::string& digest, const std::string& user,
            const std::string& values, std::int64_t timeout_minutes, std::int64_t now);
std::optional<Row> find(Database& db, const std::string& digest);
// Drops the session only while it was last used at `last_use`: another
// server may have used it since.
void drop_unused_since(Database& db, const std::string& digest, std::int64_t last_use);
// Notes a use at `now`, unless a later one is noted already.
void note_use(Database& db, const std::string& digest, std::int64_t now);
void set_timeout(Database& db, const std::string& digest, std::int64_t minutes);
void drop(Database& db, const std::string& digest);
// Every session of `user` but the one of `except_digest`.
void drop_user(Database& db, const std::string& user, const std::string& except_digest);
std::optional<std::string> values_of(Database& db, const std::string& digest);
// The same, with the row locked until the transaction ends (where the
// engine locks rows), for a change made from what was read.
std::optional<std::string> locked_values_of(Database& db, const std::string& digest);
void set_values(Database& db, const std::string& digest, const std::string& values,
                const std::string& user);

}  // namespace orvo::store::sessions
