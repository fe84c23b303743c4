#include "store/topics.h"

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

Cursor rewrite_source(Database& db, const Value& id, Where where) {
  return db.query(
      "SELECT FileName, Content, Title FROM SpecialtyNews WHERE SpecialtyNewsID = ? LIMIT 1", {id},
      where);
}

Cursor exists(Database& db, const Value& id, Where where) {
  return db.query("SELECT 1 FROM SpecialtyNews WHERE SpecialtyNewsID = ? LIMIT 1", {id}, where);
}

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

Cursor newest_first(Database& db, Where where) {
  return db.query("SELECT SpecialtyNewsID, Title FROM SpecialtyNews ORDER BY SpecialtyNewsID DESC",
                  {}, where);
}

Cursor kind_with_folder(Database& db, const Value& path, Where where) {
  return db.query("SELECT 1 FROM SpecialtyCategory WHERE SpecialtyPath = ?", {path}, where);
}

}  // namespace orvo::store::topics
