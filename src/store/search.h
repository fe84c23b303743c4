// What the public search page reads besides the full-text index
// (search_index.h): the site's own search template.
#pragma once

#include <string>

#include "store/database.h"

namespace orvo::store {

// `Config.SearchTemplet` as stored; "" when unset.
std::string search_templet(Database& db);

}  // namespace orvo::store
