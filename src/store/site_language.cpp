/*
 * Reads one Config column, testing for a missing row before the field.
 */
#include "store/site_language.h"

namespace orvo::store {

std::string site_language(Database& db) {
  Cursor config = db.query("SELECT Language FROM Config LIMIT 1");
  return config.eof() ? "" : config.field(0).text();
}

}  // namespace orvo::store
