// The PostgreSQL engine, through libpq: one connection to a database that
// several servers may share.
//
// Statements are written with "?" placeholders, numbered "$1".."$n" here, and
// prepared once per connection by their SQL text; a query to be planned at
// each run (store/planning.h) goes unnamed with its values every time, so
// the server plans it for them and keeps no plan. Values travel as text and
// the server gives each parameter the type its place in the statement asks
// for. Result fields come back as numbers for integer, real and yes/no
// results (a comparison reads 1 or 0, as on SQLite) and as text otherwise.
// A write transaction takes no lock of its own: what it depends on it locks
// by row or by key (store/keyed_lock.h). Every connection has time limits
// for its connect, lock waits, statements and idle transactions
// (store/pg_limits.h). Failures carry the SQLSTATE and the server's message.
#pragma once

#include <memory>
#include <source_location>
#include <string>
#include <string_view>

#include "store/engine.h"

namespace orvo::store {

// Connects to `address` ("postgresql://user@host:port/database?..."). A
// password left out of it comes from PGPASSWORD or ~/.pgpass, as libpq finds
// it. The database must exist.
std::unique_ptr<Engine> open_postgres(const std::string& address, std::source_location where);

}  // namespace orvo::store
