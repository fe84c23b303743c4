// The search index on PostgreSQL, as store/search_index.h describes it: the
// extension pg_trgm, the table NewsSearch with the articles' plain text, the
// SQL function `plain_text` and the trigger that keep it in step with News,
// and the trigram (GIN) indexes that serve ILIKE on its columns.
//
// The extension lives in the schema public, once per database, so that a
// site's own schema can be dropped without taking it along; its operator
// classes are named with their schema, so any search_path finds them.
#pragma once

#include <source_location>

#include "store/database.h"

namespace orvo::store {

// Makes the extension where it is missing (throwing a DbError that says what
// to run when this user may not), then the table, function, trigger and
// indexes where they are missing. Does not fill the table.
void create_pg_search_index(Database& db, std::source_location where);

}  // namespace orvo::store
