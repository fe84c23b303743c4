#include "store/categories.h"

namespace orvo::store::categories {

Cursor naming(Database& db, const Value& id, Where where) {
  return db.query(
      "SELECT CategoryPath, CategoryName, FileExt FROM Category WHERE CategoryID = ? LIMIT 1", {id},
      where);
}

Cursor identity(Database& db, const Value& id, Where where) {
  return db.query("SELECT CategoryID, CategoryParent FROM Category WHERE CategoryID = ? LIMIT 1",
                  {id}, where);
}

Cursor parent(Database& db, const Value& id, Where where) {
  return db.query("SELECT CategoryParent FROM Category WHERE CategoryID = ? LIMIT 1", {id}, where);
}

Cursor file_ext(Database& db, const Value& id, Where where) {
  return db.query("SELECT FileExt FROM Category WHERE CategoryID = ? LIMIT 1", {id}, where);
}

Cursor path(Database& db, const Value& id, Where where) {
  return db.query("SELECT CategoryPath FROM Category WHERE CategoryID = ? LIMIT 1", {id}, where);
}

Cursor whole_row(Database& db, const Value& id, Where where) {
  return db.query("SELECT * FROM Category WHERE CategoryID = ? LIMIT 1", {id}, where);
}

Cursor index_settings(Database& db, const Value& id, Where where) {
  return db.query(
      "SELECT CategoryParent, FileExt, CategoryIndexTemplet FROM Category WHERE CategoryID = ? "
      "LIMIT 1",
      {id}, where);
}

Cursor move_settings(Database& db, const Value& id, Where where) {
  return db.query(
      "SELECT CategoryParent, NewsTemplet, PageSize, FileExt FROM Category WHERE CategoryID = ? "
      "LIMIT 1",
      {id}, where);
}

Cursor article_settings(Database& db, const Value& id, Where where) {
  return db.query(
      "SELECT NewsTemplet, PageSize, CategorySubPageTemplet, CategoryIndexTemplet, "
      "CategoryPath, UpParentCategory FROM Category WHERE CategoryID = ? LIMIT 1",
      {id}, where);
}

Cursor all_parents(Database& db, Where where) {
  return db.query("SELECT CategoryID, CategoryParent FROM Category ORDER BY CategoryID", {}, where);
}

}  // namespace orvo::store::categories

namespace orvo::store::categories {

Cursor top_level_with_path(Database& db, const Value& path, Where where) {
  return db.query(
      "SELECT 1 FROM Category WHERE CategoryPath = ? AND "
      "(CategoryParent = '0' OR CategoryParent IS NULL OR CategoryParent = '')",
      {path}, where);
}

}  // namespace orvo::store::categories
