// The site's language code (`Config.Language`), which names the language
// file of its texts.
#pragma once

#include <string>

#include "store/database.h"

namespace orvo::store {

// The code as stored; "" when unset. It names a file: the caller checks that
// it is a plain name before it uses it.
std::string site_language(Database& db);

}  // namespace orvo::store
