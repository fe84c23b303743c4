// The users of the administration page (`UserManage`), looked up by name and
// stored password as the session holds them.
//
// A query returns its rows as they come, positioned on the first (at the end
// when no user has that name and password); the caller names the columns it
// reads. `where` is the caller's place, so that a failure names it.
#pragma once

#include <source_location>
#include <string_view>

#include "store/database.h"

namespace orvo::store::users {

using Where = std::source_location;

// The stored password hash of `user`, for the login to check.
Cursor password_of(Database& db, std::string_view user, Where where = Where::current());

// UserName
Cursor name(Database& db, const Value& user, const Value& password, Where where = Where::current());
// SystemSet, Purview: the user's permission keys and class.
Cursor rights(Database& db, const Value& user, const Value& password,
              Where where = Where::current());
// CategoryID: the categories the user may file into.
Cursor categories(Database& db, const Value& user, const Value& password,
                  Where where = Where::current());

}  // namespace orvo::store::users
