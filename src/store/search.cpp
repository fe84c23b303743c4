/*
 * Reads at most one Config row; an empty table gives "".
 */
#include "store/search.h"

namespace orvo::store {

std::string search_templet(Database& db) {
  Cursor config = db.query("SELECT SearchTemplet FROM Config LIMIT 1");
  return config.eof() ? "" : config.field(0).text();
}

}  // namespace orvo::store
