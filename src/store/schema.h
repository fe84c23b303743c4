// The ten tables of the site database and the indexes of the list queries.
//
// Yes/no columns hold -1 (true) and 0 (false); dates are texts
// "YYYY-MM-DD HH:MM:SS", so that they order and compare as dates.
#pragma once

#include "store/database.h"

namespace orvo::store {

// Creates every table and index that is missing; leaves existing ones and
// their rows alone, so it is safe on a database that already has the schema.
void create_schema(Database& db);

}  // namespace orvo::store
