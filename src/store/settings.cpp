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

Cursor site_index(Database& db, Where where) {
  return db.query("SELECT IndexPath, IndexTemplet, AtUp FROM IndexManage LIMIT 1", {}, where);
}

Cursor site_index_path(Database& db, Where where) {
  return db.query("SELECT IndexPath FROM IndexManage LIMIT 1", {}, where);
}

}  // namespace orvo::store::settings

namespace orvo::store::settings {

Cursor review_count(Database& db, Where where) {
  return db.query("SELECT ReviewCount FROM Config LIMIT 1", {}, where);
}

}  // namespace orvo::store::settings
