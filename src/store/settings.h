// The site's settings as the pages and the administration page read them:
// the one row of `Config` and the one row of `IndexManage` (the site index).
//
// Each call is one statement on the connection given and returns its rows as
// they come, positioned on the first; the caller names the columns it reads.
// `where` is the caller's place, so that a failure names it.
#pragma once

#include <source_location>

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

}  // namespace orvo::store::settings

namespace orvo::store::settings {

// Config: ReviewCount
Cursor review_count(Database& db, Where where = Where::current());

}  // namespace orvo::store::settings
