// The ten tables of the site database, the indexes of the list queries and
// the search index of the public site (store/search_index.h).
//
// Yes/no columns hold -1 (true) and 0 (false); dates are texts
// "YYYY-MM-DD HH:MM:SS", so that they order and compare as dates.
#pragma once

#include "store/database.h"

namespace orvo::store {

// Creates every table, column, index and trigger that is missing (the search
// index filled from the stored articles); leaves existing ones and their rows
// alone, so it is safe on a database that already has the schema, and brings
// a database of an older version up to this one.
void create_schema(Database& db);

}  // namespace orvo::store
