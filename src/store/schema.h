// The ten tables of the site database, the indexes of the list queries and
// the search index of the public site (store/search_index.h).
//
// Both engines get the same tables, columns and indexes. Yes/no columns hold
// -1 (true) and 0 (false); dates are texts "YYYY-MM-DD HH:MM:SS", so that
// they order and compare as dates. On PostgreSQL every text column compares
// bytewise (collation "C"), as SQLite's do, so that ordering, ranges of
// category chains and LIKE behave alike; tables without a key of their own
// get a "rowid" key column there, as SQLite gives every row one; and keys
// assigned by the database follow keys inserted explicitly, as SQLite's do.
//
// `News.RowVersion` goes up by one with every write of a column that an
// article's pages are built from (a trigger, so that any client's write
// counts): a page writer compares it to find out whether its row is current.
#pragma once

#include <string>
#include <vector>

#include "store/database.h"

namespace orvo::store {

// Creates every table, column, index and trigger that is missing (the search
// index filled from the stored articles); leaves existing ones and their rows
// alone, so it is safe on a database that already has the schema, and brings
// a database of an older version up to this one.
void create_schema(Database& db);

// Whether `table` has the column `name`; false for a table that is not there.
bool has_column(Database& db, const char* table, const char* name);

// Runs the script `sql` of a table and its indexes when `table` lacks its
// column `key`. In the script "KEY" stands for the engine's own assigned key
// and every " TEXT " column compares bytewise on both engines, as the other
// tables' do. Made only when missing: a CREATE INDEX, even of one that is
// there, waits for the table's writers (PostgreSQL).
void create_table_when_missing(Database& db, const char* table, const char* key, const char* sql);
// The names of the site's tables and of the list queries' indexes, as
// `create_schema` makes them.
std::vector<std::string> schema_table_names();
std::vector<std::string> schema_index_names();

}  // namespace orvo::store
