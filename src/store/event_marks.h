// How far each console user has read the event log (`ConsoleEventMark`): a
// byte offset per user name, made on first use.
//
// `where` is the caller's place, so that a failure names it.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>

#include "store/database.h"

namespace orvo::store::event_marks {

using Where = std::source_location;

// Makes the table when the database has none.
void make_table(Database& db, Where where = Where::current());
// ReadTo of `user`; at the end when the user has none.
Cursor read_to(Database& db, const std::string& user, Where where = Where::current());
// Sets the mark of `user`, adding its row when it has none.
int set_read_to(Database& db, const std::string& user, std::int64_t offset,
                Where where = Where::current());

}  // namespace orvo::store::event_marks
