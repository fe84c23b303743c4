/*
 * Keeps one row per user name with the offset read so far; the table must be made before marks are
 * read or set.
 */
#include "store/event_marks.h"

namespace orvo::store::event_marks {

void make_table(Database& db, Where where) {
  db.execute(
      "CREATE TABLE IF NOT EXISTS ConsoleEventMark (UserName TEXT PRIMARY KEY, "
      "ReadTo INTEGER NOT NULL DEFAULT 0)",
      {}, where);
}

Cursor read_to(Database& db, const std::string& user, Where where) {
  return db.query("SELECT ReadTo FROM ConsoleEventMark WHERE UserName = ?", {user}, where);
}

// The primary key on UserName turns a second insert into an update; the new offset replaces the
// old even when smaller.
int set_read_to(Database& db, const std::string& user, std::int64_t offset, Where where) {
  return db.execute(
      "INSERT INTO ConsoleEventMark (UserName, ReadTo) VALUES (?, ?) "
      "ON CONFLICT (UserName) DO UPDATE SET ReadTo = excluded.ReadTo",
      {user, offset}, where);
}

}  // namespace orvo::store::event_marks
