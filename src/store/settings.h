// The site's settings as the pages and the administration page read them:
// the one row of `Config` and the one row of `IndexManage` (the site index).
//
// Each call is one statement on the connection given and returns its rows as
// they come, positioned on the first; the caller names the columns it reads.
// `where` is the caller's place, so that a failure names it.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>

#include "store/database.h"

namespace orvo::store::settings {

using Where = std::source_location;

// Config: YourDomain
Cursor your_domain(Database& db, Where where = Where::current());
// Config: WordSize
Cursor word_size(Database& db, Where where = Where::current());
// Config: ReviewTemplet
Cursor review_template(Database& db, Where where = Where::current());
// Config: ReviewTemplet, ReviewCount
Cursor review_settings(Database& db, Where where = Where::current());
// Config: PhotoNews
Cursor photo_news(Database& db, Where where = Where::current());
// Config: IframeHosts
Cursor iframe_hosts(Database& db, Where where = Where::current());
// Config: RemoteImageSavePath
Cursor remote_image_folder(Database& db, Where where = Where::current());
// Config: STimeOut, Language
Cursor session_settings(Database& db, Where where = Where::current());
// `STimeOut` alone, for the login.
Cursor session_timeout(Database& db, Where where = Where::current());

// IndexManage: IndexPath, IndexTemplet, AtUp
Cursor site_index(Database& db, Where where = Where::current());
// IndexManage: IndexPath
Cursor site_index_path(Database& db, Where where = Where::current());

// Config: Language
Cursor language(Database& db, Where where = Where::current());

// --- the administration page's settings form
// Config: Language, STimeOut, YourDomain, WordSize, ReviewCount,
// ReviewTemplet, RemoteImageSavePath, PhotoNews, SearchTemplet, ClickOnce,
// ReviewAudit, IframeHosts
Cursor all_config(Database& db, Where where = Where::current());

// What the form stores in the first row of `Config`.
struct ConfigFields {
  std::string language;
  std::int64_t timeout = 0;
  std::string domain;
  std::int64_t word_size = 0, review_count = 0;
  std::string review_template, image_folder, photo_news, search_template;
  bool click_once = false, review_audit = false;
  std::string iframe_hosts;
};
// Each gives its table a first row when it has none, then stores the form's
// values in that row; the caller runs them in one transaction.
int set_config(Database& db, const ConfigFields& fields, Where where = Where::current());
int set_site_index(Database& db, const Value& path, const Value& templet, bool at_up,
                   Where where = Where::current());

}  // namespace orvo::store::settings

namespace orvo::store::settings {

// Config: ReviewCount
Cursor review_count(Database& db, Where where = Where::current());

}  // namespace orvo::store::settings
