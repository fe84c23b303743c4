/*
 * Writes the first rows of a new database and the demo rows on top of them, then reads the demo
 * back through cursors. settings and site_index insert the rows that demo_templates later updates,
 * so they must come first. Values that the caller chooses are bound as parameters; the rest are
 * literals in the SQL. No function here opens a transaction, so grouping the writes is up to the
 * caller.
 */
#include "store/seed.h"

#include "store/db_error.h"

namespace orvo::store::seed {

bool holds_settings(Database& db) {
  try {
    return !db.query("SELECT 1 FROM Config LIMIT 1").eof();
  } catch (const DbError&) {
    return false;  // no Config table yet
  }
}

void settings(Database& db, const std::string& remote_image_folder, const std::string& address,
              const std::string& review_template) {
  // SearchTemplet is not set here; demo_templates fills it.
  db.execute(
      "INSERT INTO Config (STimeOut, Language, RemoteImageSavePath, PhotoNews, YourDomain, "
      "WordSize, "
      "ReviewTemplet, ReviewCount) VALUES (20, 'en', ?, '<span class=photo>(photo)</span>', "
      "?, 3000, ?, 10)",
      {remote_image_folder, address, review_template});
}

void site_index(Database& db) {
  // Relative to the site root, so that a copy of the instance writes its own.
  db.execute(
      "INSERT INTO IndexManage (IndexPath, IndexTemplet, AtUp) VALUES ('index.htm', '', -1)");
}

void administrator(Database& db, const std::string& password_hash, const std::string& permissions) {
  db.execute(
      "INSERT INTO UserManage (UserName, UserPassword, Purview, SystemSet, CategoryID) "
      "VALUES ('admin', ?, 'Admin', ?, '')",
      {password_hash, permissions});
}

void demo_category(Database& db, const DemoCategory& c) {
  db.execute(
      "INSERT INTO Category (CategoryID, CategoryParent, CategoryPath, CategoryName, FileExt, "
      "PageSize, "
      "NewsTemplet, CategoryIndexTemplet, CategorySubPageTemplet, UpParentCategory) "
      "VALUES (?, ?, ?, ?, 'htm', 10, ?, ?, ?, ?)",
      {c.id, c.parent, c.path, c.name, c.article_template, c.index_template, c.sub_page_template,
       c.up_parent});
}

void demo_topic(Database& db, const std::string& title, const std::string& page) {
  // The fixed SpecialtyID 1 lets the topic below name its category without reading an assigned key
  // back.
  db.execute(
      "INSERT INTO SpecialtyCategory (SpecialtyID, SpecialtyPath, FileExt) VALUES (1, 'special', "
      "'htm')");
  db.execute(
      "INSERT INTO SpecialtyNews (SpecialtyID, Title, FileName, Content, InputDate) VALUES (1, ?, "
      "'winter', ?, "
      "'2026-12-01 08:00:00')",
      {title, page});
}

void demo_templates(Database& db, const std::string& index_template,
                    const std::string& review_template, const std::string& search_template) {
  // Neither update has a WHERE, so every row takes the new templates, and the ReviewTemplet given
  // to settings is replaced.
  db.execute("UPDATE IndexManage SET IndexTemplet = ?", {index_template});
  db.execute("UPDATE Config SET ReviewTemplet = ?, SearchTemplet = ?",
             {review_template, search_template});
}

void demo_article(Database& db, const DemoArticle& a) {
  // Auditing -1 makes the article approved, as the search asks for Auditing <> 0. a.date is bound
  // twice, as InputDate and as ChangedAt; the values must keep the order of the question marks.
  db.execute(
      "INSERT INTO News (CategoryID, Title, Content, Keyword, InputDate, Source, Author, Editer, "
      "Click, "
      "FileName, DatePath, PageNo, Recommend, Auditing, InputUser, SpecialtyNewsID, TitleNews, "
      "NewsRate, ChangedBy, ChangedAt, sTitle, PicPath, PicDepict) "
      "VALUES (?, ?, ?, ?, ?, 'Demo desk', 'Demo author', 'admin', ?, ?, ?, 1, ?, -1, 'admin', "
      "?, 'false', ?, 'admin', ?, ?, ?, ?)",
      {a.chain, a.title, a.body, a.keyword, a.date, a.clicks, a.file_name, a.date_path,
       a.recommended, a.topic, a.placements, a.date, a.short_title, a.picture, a.picture_text});
}

Cursor articles(Database& db) {
  return db.query("SELECT * FROM News ORDER BY NewsID");
}

Cursor categories(Database& db) {
  // The caller chooses CategoryID, so this is the order of adding only when the ids ascend.
  return db.query("SELECT * FROM Category ORDER BY CategoryID");
}

Cursor topic_ids(Database& db) {
  // ORDER BY 1 sorts by the first selected column, not by a constant.
  return db.query("SELECT SpecialtyNewsID FROM SpecialtyNews ORDER BY 1");
}

}  // namespace orvo::store::seed
