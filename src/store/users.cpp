#include "store/users.h"

namespace orvo::store::users {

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
