// Locks of one thing that several servers may change at once, where no row
// can carry the lock: the page numbers of a category, the files of a date
// folder, the reviews of an article.
//
// `lock_key(db, kind, key)` inside a transaction waits until no other
// transaction holds the same kind and key, and holds it until this one
// ends; on PostgreSQL the wait is bounded by the connection's lock time-out
// and then fails naming what it waited for; keys of one schema never stop
// the writers of another. On SQLite it does nothing: a
// write transaction there holds the file's one write lock already. Take
// several keys in one fixed order (kind, then key ascending), so that two
// transactions never wait for each other.
#pragma once

#include <source_location>
#include <string_view>

#include "store/database.h"

namespace orvo::store {

void lock_key(Database& db, std::string_view kind, std::string_view key,
              std::source_location where = std::source_location::current());

}  // namespace orvo::store
