/*
 * Asks the database for its time, as one integer field.
 */
#include "store/db_clock.h"

namespace orvo::store {

std::int64_t database_now_ms(Database& db) {
  return db.query("SELECT " + db.dialect().now_ms()).field(0).integer();
}

}  // namespace orvo::store
