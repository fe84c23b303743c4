/*
 * Reads and changes the rows of Category by its CategoryID, its folder or its parent. The lookups
 * by ID differ in the columns they fetch and give no row for an unknown ID. insert and update both
 * take their values from params_of, so a new column has to be added there and in both statements.
 * A top-level category may have '0', an empty string or NULL as its parent, and the folder checks
 * treat the three alike.
 */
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

// The columns come in the table's own order, so they are better read by name than by position.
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

Cursor news_template(Database& db, const Value& id, Where where) {
  return db.query("SELECT NewsTemplet FROM Category WHERE CategoryID = ? LIMIT 1", {id}, where);
}

Cursor all_names(Database& db, Where where) {
  return db.query(
      "SELECT CategoryID, CategoryParent, CategoryName FROM Category ORDER BY CategoryID", {},
      where);
}

Cursor form_fields(Database& db, const Value& id, Where where) {
  return db.query(
      "SELECT CategoryParent, CategoryPath, CategoryName, FileExt, PageSize, UpParentCategory, "
      "NewsTemplet, CategoryIndexTemplet, CategorySubPageTemplet FROM Category "
      "WHERE CategoryID = ?",
      {id}, where);
}

// Finds the other categories that use the folder name under the same parent. Under "2,3" only rows
// with exactly that parent count; under "0" those with a NULL or empty parent count as well.
Cursor folder_holders(Database& db, const Value& path, const Value& parent_chain, const Value& id,
                      Where where) {
  // parent_chain is bound twice, for the comparison and for the test against '0'. IS DISTINCT FROM
  // lets a NULL `id` exclude nothing, where <> would give NULL for each row and find no holder at
  // all.
  return db.query(
      "SELECT CategoryID FROM Category WHERE CategoryPath = ? AND "
      "(CategoryParent = ? OR (? = '0' AND (CategoryParent IS NULL OR CategoryParent = ''))) "
      "AND CategoryID IS DISTINCT FROM ?",
      {path, parent_chain, parent_chain, id}, where);
}

Cursor has_folder(Database& db, const Value& id, const Value& path, Where where) {
  return db.query("SELECT 1 FROM Category WHERE CategoryID = ? AND CategoryPath = ?", {id, path},
                  where);
}

// Compares the whole parent chain, so only direct children count: for "2", a category whose parent
// is "2,3" is left out.
Cursor count_children(Database& db, const Value& chain, Where where) {
  return db.query("SELECT COUNT(*) AS n FROM Category WHERE CategoryParent = ?", {chain}, where);
}

namespace {

// The order must match the column list of insert and the SET list of update. Two values swapped
// here would go into each other's columns, possibly without an error.
Params params_of(const Fields& f) {
  return {f.parent_chain, f.path,          f.name,           f.ext, f.page_size, f.up_parent,
          f.news_templet, f.index_templet, f.subpage_templet};
}

}  // namespace

// RETURNING hands back the new CategoryID from the insert itself, so no second query is needed
// that might pick up a row added by someone else. That is why this gives a cursor and not a count.
Cursor insert(Database& db, const Fields& fields, Where where) {
  return db.query(
      "INSERT INTO Category (CategoryParent, CategoryPath, CategoryName, FileExt, "
      "PageSize, UpParentCategory, NewsTemplet, CategoryIndexTemplet, "
      "CategorySubPageTemplet) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING CategoryID",
      params_of(fields), where);
}

int update(Database& db, const Value& id, const Fields& fields, Where where) {
  // The ID becomes the tenth value, for the WHERE after the nine columns. All nine are written
  // each time, so the caller fills in the unchanged fields too.
  Params with_id = params_of(fields);
  with_id.push_back(id);
  return db.execute(
      "UPDATE Category SET CategoryParent = ?, CategoryPath = ?, CategoryName = ?, "
      "FileExt = ?, PageSize = ?, UpParentCategory = ?, NewsTemplet = ?, "
      "CategoryIndexTemplet = ?, CategorySubPageTemplet = ? WHERE CategoryID = ?",
      with_id, where);
}

// The statement checks nothing first. Sub-categories and articles refer to a category by its
// chain, so whether any are left is for the caller to find out, with count_children and the
// articles' count_in_chain.
int remove(Database& db, const Value& id, Where where) {
  return db.execute("DELETE FROM Category WHERE CategoryID = ?", {id}, where);
}

}  // namespace orvo::store::categories

namespace orvo::store::categories {

// There is no LIMIT, so several rows may come back; they hold only the constant 1, and what
// matters is whether there is one.
Cursor top_level_with_path(Database& db, const Value& path, Where where) {
  return db.query(
      "SELECT 1 FROM Category WHERE CategoryPath = ? AND "
      "(CategoryParent = '0' OR CategoryParent IS NULL OR CategoryParent = '')",
      {path}, where);
}

}  // namespace orvo::store::categories
