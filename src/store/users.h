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

// The console's statements on the users: its user list and forms, and a
// user's own password change. `id` is a UserID.
namespace orvo::store::users {

// UserPassword of `user`, read again as a password change checks it.
Cursor current_password(Database& db, const Value& user, Where where = Where::current());
int set_password_of(Database& db, const Value& hash, const Value& user,
                    Where where = Where::current());

// Inside a transaction: waits for, then holds, the lock of the user list,
// which every change that checks names or counts administrators takes.
void lock_list(Database& db, Where where = Where::current());
// COUNT(*) of the users of class `user_class`.
Cursor count_of_class(Database& db, const Value& user_class, Where where = Where::current());
// One row when a user other than `id` (null for a new one) has the name.
Cursor other_with_name(Database& db, const Value& name, const Value& id,
                       Where where = Where::current());
int insert(Database& db, const Value& name, const Value& hash, const Value& user_class,
           const Value& keys, const Value& categories, Where where = Where::current());
// UserName, Purview
Cursor name_and_class(Database& db, const Value& id, Where where = Where::current());
int update(Database& db, const Value& name, const Value& user_class, const Value& keys,
           const Value& categories, const Value& id, Where where = Where::current());
int set_password(Database& db, const Value& hash, const Value& id, Where where = Where::current());
int remove(Database& db, const Value& id, Where where = Where::current());
// UserID, UserName, Purview, SystemSet of every user, by name.
Cursor all(Database& db, Where where = Where::current());
// UserID, UserName, Purview, SystemSet, CategoryID
Cursor form_row(Database& db, const Value& id, Where where = Where::current());

// For `orvopro user`: whether the name is taken, a new user of that name
// with no password yet, and one of the fields it sets.
bool named(Database& db, const Value& name, Where where = Where::current());
void insert_named(Database& db, const Value& name, Where where = Where::current());
enum class Field { kPurview, kSystemSet, kCategories };
void set_field(Database& db, const Value& name, Field field, const Value& value,
               Where where = Where::current());

}  // namespace orvo::store::users
