/*
 * Keeps the SQL on `UserManage` in one place: each function runs one statement, or takes one lock,
 * on the connection it is given and holds no state between calls. Values travel as bound
 * parameters, listed in the order of the placeholders rather than of the signature. A change that
 * depends on a name being free or on a count calls `lock_list` first, then the check, then the
 * write, in one transaction.
 */
#include "store/users.h"

#include "store/keyed_lock.h"

namespace orvo::store::users {

// One key covers the whole list, so changes to different users also wait for each other. They have
// to: two transactions that each count two users of a class and each remove a different one would
// together leave none.
void lock_list(Database& db, Where where) {
  lock_key(db, "users", "", where);
}

Cursor password_of(Database& db, std::string_view user, Where where) {
  return db.query("SELECT UserPassword FROM UserManage WHERE UserName = ? LIMIT 1", {user}, where);
}

// The password is matched as stored, so the caller passes the stored value, not what the user
// typed. Once it changes, the old pair finds no row. A null for either argument matches nothing,
// as SQL equality with null is not true.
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

namespace orvo::store::users {

Cursor current_password(Database& db, const Value& user, Where where) {
  return db.query("SELECT UserPassword FROM UserManage WHERE UserName = ?", {user}, where);
}

int set_password_of(Database& db, const Value& hash, const Value& user, Where where) {
  return db.execute("UPDATE UserManage SET UserPassword = ? WHERE UserName = ?", {hash, user},
                    where);
}

// An aggregate without grouping gives one row even when no user matches, so the count can be read
// without testing for the end.
Cursor count_of_class(Database& db, const Value& user_class, Where where) {
  return db.query("SELECT COUNT(*) FROM UserManage WHERE Purview = ?", {user_class}, where);
}

// `IS DISTINCT FROM` treats null as a comparable value: with a null ID every numbered row counts
// as another user, where `<>` would find none. With ID 7, row 7 is passed over, so a user may keep
// its own name.
Cursor other_with_name(Database& db, const Value& name, const Value& id, Where where) {
  return db.query("SELECT 1 FROM UserManage WHERE UserName = ? AND UserID IS DISTINCT FROM ?",
                  {name, id}, where);
}

int insert(Database& db, const Value& name, const Value& hash, const Value& user_class,
           const Value& keys, const Value& categories, Where where) {
  return db.execute(
      "INSERT INTO UserManage (UserName, UserPassword, Purview, SystemSet, CategoryID) "
      "VALUES (?, ?, ?, ?, ?)",
      {name, hash, user_class, keys, categories}, where);
}

Cursor name_and_class(Database& db, const Value& id, Where where) {
  return db.query("SELECT UserName, Purview FROM UserManage WHERE UserID = ?", {id}, where);
}

// Leaves `UserPassword` alone; `set_password` changes it separately.
int update(Database& db, const Value& name, const Value& user_class, const Value& keys,
           const Value& categories, const Value& id, Where where) {
  return db.execute(
      "UPDATE UserManage SET UserName = ?, Purview = ?, SystemSet = ?, CategoryID = ? "
      "WHERE UserID = ?",
      {name, user_class, keys, categories, id}, where);
}

int set_password(Database& db, const Value& hash, const Value& id, Where where) {
  return db.execute("UPDATE UserManage SET UserPassword = ? WHERE UserID = ?", {hash, id}, where);
}

int remove(Database& db, const Value& id, Where where) {
  return db.execute("DELETE FROM UserManage WHERE UserID = ?", {id}, where);
}

Cursor all(Database& db, Where where) {
  return db.query("SELECT UserID, UserName, Purview, SystemSet FROM UserManage ORDER BY UserName",
                  {}, where);
}

Cursor form_row(Database& db, const Value& id, Where where) {
  return db.query(
      "SELECT UserID, UserName, Purview, SystemSet, CategoryID FROM UserManage WHERE UserID = ?",
      {id}, where);
}

bool named(Database& db, const Value& name, Where where) {
  return !db.query("SELECT 1 FROM UserManage WHERE UserName = ?", {name}, where).eof();
}

void insert_named(Database& db, const Value& name, Where where) {
  db.execute("INSERT INTO UserManage (UserName, UserPassword) VALUES (?, '')", {name}, where);
}

// A column name cannot be bound to a placeholder, hence the fixed statements. The last branch
// takes whatever is not matched above it, so a new `Field` needs a branch of its own.
void set_field(Database& db, const Value& name, Field field, const Value& value, Where where) {
  // One statement per column: the column is never text from outside.
  const char* statement =
      field == Field::kPurview     ? "UPDATE UserManage SET Purview = ? WHERE UserName = ?"
      : field == Field::kSystemSet ? "UPDATE UserManage SET SystemSet = ? WHERE UserName = ?"
                                   : "UPDATE UserManage SET CategoryID = ? WHERE UserName = ?";
  db.execute(statement, {value, name}, where);
}

}  // namespace orvo::store::users
