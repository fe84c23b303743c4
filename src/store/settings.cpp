/*
 * Reads and writes the site's settings in Config and IndexManage. Each reader selects a fixed set
 * of columns and returns a cursor that is at its end when the table has no row, so callers test
 * eof() before reading a field. The two writers look for a row, add one if needed, then update it.
 */
#include "store/settings.h"

namespace orvo::store::settings {

Cursor your_domain(Database& db, Where where) {
  return db.query("SELECT YourDomain FROM Config LIMIT 1", {}, where);
}

Cursor word_size(Database& db, Where where) {
  return db.query("SELECT WordSize FROM Config LIMIT 1", {}, where);
}

Cursor review_template(Database& db, Where where) {
  return db.query("SELECT ReviewTemplet FROM Config LIMIT 1", {}, where);
}

Cursor review_settings(Database& db, Where where) {
  return db.query("SELECT ReviewTemplet, ReviewCount FROM Config LIMIT 1", {}, where);
}

Cursor photo_news(Database& db, Where where) {
  return db.query("SELECT PhotoNews FROM Config LIMIT 1", {}, where);
}

Cursor iframe_hosts(Database& db, Where where) {
  return db.query("SELECT IframeHosts FROM Config LIMIT 1", {}, where);
}

Cursor remote_image_folder(Database& db, Where where) {
  return db.query("SELECT RemoteImageSavePath FROM Config LIMIT 1", {}, where);
}

Cursor session_settings(Database& db, Where where) {
  return db.query("SELECT STimeOut, Language FROM Config LIMIT 1", {}, where);
}

Cursor session_timeout(Database& db, Where where) {
  return db.query("SELECT STimeOut FROM Config LIMIT 1", {}, where);
}

// set_site_index stores AtUp as -1 or 0, so compare it with zero, not with 1.
Cursor site_index(Database& db, Where where) {
  return db.query("SELECT IndexPath, IndexTemplet, AtUp FROM IndexManage LIMIT 1", {}, where);
}

Cursor site_index_path(Database& db, Where where) {
  return db.query("SELECT IndexPath FROM IndexManage LIMIT 1", {}, where);
}

Cursor language(Database& db, Where where) {
  return db.query("SELECT Language FROM Config LIMIT 1", {}, where);
}

// The columns stand in the same order as in set_config's UPDATE; a new setting goes into both
// statements and into ConfigFields.
Cursor all_config(Database& db, Where where) {
  return db.query(
      "SELECT Language, STimeOut, YourDomain, WordSize, ReviewCount, ReviewTemplet, "
      "RemoteImageSavePath, PhotoNews, SearchTemplet, ClickOnce, ReviewAudit, IframeHosts FROM "
      "Config "
      "LIMIT 1",
      {}, where);
}

// On an empty table the inserted time-out of 20 lasts only until the UPDATE replaces it with
// f.timeout. Without that insert the UPDATE would match no row and store nothing.
int set_config(Database& db, const ConfigFields& f, Where where) {
  // The site reads the first row only; a table without one gets it.
  if (db.query("SELECT 1 FROM Config LIMIT 1", {}, where).eof())
    db.execute("INSERT INTO Config (STimeOut) VALUES (20)", {}, where);
  // Placeholders are filled by position, so the twelve values must keep the order of the SET
  // clause. The subquery confines the change to one row. The count returned is the UPDATE's, not
  // the insert's.
  return db.execute(
      "UPDATE Config SET Language = ?, STimeOut = ?, YourDomain = ?, WordSize = ?, "
      "ReviewCount = ?, ReviewTemplet = ?, RemoteImageSavePath = ?, PhotoNews = ?, "
      "SearchTemplet = ?, ClickOnce = ?, ReviewAudit = ?, IframeHosts = ? WHERE rowid = (SELECT "
      "rowid FROM Config "
      "LIMIT 1)",
      {f.language, f.timeout, f.domain, f.word_size, f.review_count, f.review_template,
       f.image_folder, f.photo_news, f.search_template, Value::yes_no(f.click_once),
       Value::yes_no(f.review_audit), f.iframe_hosts},
      where);
}

int set_site_index(Database& db, const Value& path, const Value& templet, bool at_up, Where where) {
  // The site reads the first row only; a table without one gets it.
  if (db.query("SELECT 1 FROM IndexManage LIMIT 1", {}, where).eof())
    db.execute("INSERT INTO IndexManage (IndexPath) VALUES ('')", {}, where);
  // All three columns are replaced together, so a caller must pass the present value of one it
  // wants kept.
  return db.execute(
      "UPDATE IndexManage SET IndexPath = ?, IndexTemplet = ?, AtUp = ? "
      "WHERE rowid = (SELECT rowid FROM IndexManage LIMIT 1)",
      {path, templet, at_up ? -1 : 0}, where);
}

}  // namespace orvo::store::settings

namespace orvo::store::settings {

Cursor review_count(Database& db, Where where) {
  return db.query("SELECT ReviewCount FROM Config LIMIT 1", {}, where);
}

}  // namespace orvo::store::settings
