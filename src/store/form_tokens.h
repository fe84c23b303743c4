// The shared form tokens (`FormToken`), one row per issued token, that let
// several servers agree which submit of a form runs.
//
// `session` is the session's digest, times are milliseconds since the epoch
// on the database's clock (store/db_clock.h), never one server's.
// A change returns how many rows it changed. `where` is the caller's place,
// so that a failure names it.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>

#include "store/database.h"

namespace orvo::store::form_tokens {

using Where = std::source_location;

// Drops the tokens issued before `before` that no run holds.
int drop_expired(Database& db, std::int64_t before, Where where = Where::current());
// Inside a transaction: waits for, then holds, the session's issue lock.
void lock_session(Database& db, const std::string& session, Where where = Where::current());
// The next issue number within the session.
std::int64_t next_serial(Database& db, const std::string& session, Where where = Where::current());
// Adds a fresh token.
int insert(Database& db, const std::string& session, const std::string& token, std::int64_t issued,
           std::int64_t serial, Where where = Where::current());
// Drops the session's tokens up to `serial` that no run holds.
int drop_oldest(Database& db, const std::string& session, std::int64_t serial,
                Where where = Where::current());
// Marks a fresh token issued at `fresh_since` or later as running since `at`;
// 1 when this call took it.
int take(Database& db, const std::string& session, const std::string& token, std::int64_t at,
         std::int64_t fresh_since, Where where = Where::current());
// State, NewsID, Issued, Claimed
Cursor state(Database& db, const std::string& session, const std::string& token,
             Where where = Where::current());
// Marks the token done, with the article its run made.
int settle(Database& db, const std::string& session, const std::string& token,
           const std::string& news_id, Where where = Where::current());
// Makes the token fresh again.
int release(Database& db, const std::string& session, const std::string& token,
            Where where = Where::current());

}  // namespace orvo::store::form_tokens
