#include "store/users.h"

namespace orvo::store::users {

Cursor password_of(Database& db, std::string_view user, Where where) {
  return db.query("SELECT UserPassword FROM UserManage WHERE UserName = ? LIMIT 1", {user}, where);
}

Cursor name(Database& db, const Value& user, const Value& password, Where where) {
  return db.query("SELECT UserName FROM UserManage WHERE UserName = ? AND UserPassword = ? LIMIT 1",
                  {user, password}, where);
}

Cursor rights(Database& db, const Value& user, const Value& password, Where where) {
  return db.query(
      "SELECT SystemSet, Purview FROM UserManage WHERE UserName = ? AND UserPassword = ? LIMIT 1",
      {user, password}, where);
}

Cursor categories(Database& db, const Value& user, const Value& password, Where where) {
  return db.query(
      "SELECT CategoryID FROM UserManage WHERE UserName = ? AND UserPassword = ? LIMIT 1",
      {user, password}, where);
}

}  // namespace orvo::store::users
