/*
 * Holds the statements for topics (SpecialtyNews) and the kinds they belong to
 * (SpecialtyCategory), joined by SpecialtyID; a kind supplies the folder and file extension.
 * Lookups return cursors, empty when nothing matches, while updates and deletes return a row
 * count. The deletes touch their own table only, so a caller removing a kind can use lock_kind and
 * count_of_kind first.
 */
#include "store/topics.h"

#include "store/keyed_lock.h"

namespace orvo::store::topics {

Cursor folder(Database& db, const Value& kind, Where where) {
  return db.query(
      "SELECT SpecialtyPath, FileExt FROM SpecialtyCategory WHERE SpecialtyID = ? LIMIT 1", {kind},
      where);
}

Cursor file_name(Database& db, const Value& id, Where where) {
  return db.query("SELECT FileName FROM SpecialtyNews WHERE SpecialtyNewsID = ? LIMIT 1", {id},
                  where);
}

Cursor page_source(Database& db, const Value& id, Where where) {
  return db.query(
      "SELECT SpecialtyID, FileName, Title, Content FROM SpecialtyNews WHERE SpecialtyNewsID = ? "
      "LIMIT 1",
      {id}, where);
}

// Reads the same row as page_source and form_source, but each lists its columns in a different
// order; code that reads fields by index cannot swap one for another.
Cursor rewrite_source(Database& db, const Value& id, Where where) {
  return db.query(
      "SELECT FileName, Content, Title FROM SpecialtyNews WHERE SpecialtyNewsID = ? LIMIT 1", {id},
      where);
}

Cursor exists(Database& db, const Value& id, Where where) {
  return db.query("SELECT 1 FROM SpecialtyNews WHERE SpecialtyNewsID = ? LIMIT 1", {id}, where);
}

// RETURNING hands back the new id as the cursor's one field, so no second query is needed to find
// it.
Cursor insert(Database& db, const Value& kind, const Value& content, const Value& file_name,
              const Value& title, const Value& input_date, Where where) {
  return db.query(
      "INSERT INTO SpecialtyNews (SpecialtyID, Content, FileName, Title, InputDate) "
      "VALUES (?, ?, ?, ?, ?) RETURNING SpecialtyNewsID",
      {kind, content, file_name, title, input_date}, where);
}

int remove(Database& db, const Value& id, Where where) {
  return db.execute("DELETE FROM SpecialtyNews WHERE SpecialtyNewsID = ?", {id}, where);
}

WritableResult writable(Database& db, const Value& id, Where where) {
  return db.open_writable("SpecialtyNews", "SpecialtyNewsID = ?", {id}, "", where);
}

// Newest means the highest id; InputDate plays no part.
Cursor newest_first(Database& db, Where where) {
  return db.query("SELECT SpecialtyNewsID, Title FROM SpecialtyNews ORDER BY SpecialtyNewsID DESC",
                  {}, where);
}

Cursor kind_with_folder(Database& db, const Value& path, Where where) {
  return db.query("SELECT 1 FROM SpecialtyCategory WHERE SpecialtyPath = ?", {path}, where);
}

}  // namespace orvo::store::topics

namespace orvo::store::topics {

// IS DISTINCT FROM treats null as an ordinary value. With kind 3, a row of kind 3 itself is passed
// over and one of kind 5 with the same path is found; with a null kind, any numbered row with that
// path is found, where <> would find none.
Cursor other_kind_with_folder(Database& db, const Value& path, const Value& kind, Where where) {
  return db.query(
      "SELECT 1 FROM SpecialtyCategory WHERE SpecialtyPath = ? AND SpecialtyID IS "
      "DISTINCT FROM ?",
      {path, kind}, where);
}

Cursor all_kinds(Database& db, Where where) {
  return db.query(
      "SELECT SpecialtyID, SpecialtyPath, FileExt FROM "
      "SpecialtyCategory ORDER BY SpecialtyID",
      {}, where);
}

Cursor kind_row(Database& db, const Value& kind, Where where) {
  return db.query(
      "SELECT SpecialtyID, SpecialtyPath, FileExt FROM SpecialtyCategory WHERE SpecialtyID = ?",
      {kind}, where);
}

Cursor insert_kind(Database& db, const Value& path, const Value& ext, Where where) {
  return db.query(
      "INSERT INTO SpecialtyCategory (SpecialtyPath, FileExt) VALUES (?, ?) "
      "RETURNING SpecialtyID",
      {path, ext}, where);
}

int update_kind(Database& db, const Value& path, const Value& ext, const Value& kind, Where where) {
  return db.execute(
      "UPDATE SpecialtyCategory SET SpecialtyPath = ?, FileExt = ? WHERE "
      "SpecialtyID = ?",
      {path, ext, kind}, where);
}

// COUNT(*) gives one row even for a kind without topics, so read the number, not eof().
Cursor count_of_kind(Database& db, const Value& kind, Where where) {
  return db.query("SELECT COUNT(*) FROM SpecialtyNews WHERE SpecialtyID = ?", {kind}, where);
}

// The lock is named by the id's text, so callers must write the same id the same way.
void lock_kind(Database& db, const Value& kind, Where where) {
  lock_key(db, "topic-kind", kind.text(), where);
}

int remove_kind(Database& db, const Value& kind, Where where) {
  return db.execute("DELETE FROM SpecialtyCategory WHERE SpecialtyID = ?", {kind}, where);
}

Cursor form_source(Database& db, const Value& id, Where where) {
  return db.query(
      "SELECT SpecialtyID, Title, FileName, Content FROM SpecialtyNews WHERE SpecialtyNewsID = ?",
      {id}, where);
}

// File names are compared within one kind only. A topic being edited finds itself here when its
// name is unchanged, as no id is excluded.
Cursor with_file_name(Database& db, const Value& kind, const Value& file_name, Where where) {
  return db.query("SELECT 1 FROM SpecialtyNews WHERE SpecialtyID = ? AND FileName = ?",
                  {kind, file_name}, where);
}

// Counting in a subquery keeps topics without articles in the list, with articles = 0; an inner
// join to News would drop them.
Cursor listed(Database& db, const Value& kind, Where where) {
  return db.query(
      "SELECT t.SpecialtyNewsID AS id, t.Title, t.FileName, t.InputDate, "
      "(SELECT COUNT(*) FROM News n WHERE n.SpecialtyNewsID = t.SpecialtyNewsID) AS articles "
      "FROM SpecialtyNews t WHERE t.SpecialtyID = ? ORDER BY t.SpecialtyNewsID DESC",
      {kind}, where);
}

}  // namespace orvo::store::topics
