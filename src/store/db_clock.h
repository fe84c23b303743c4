// The database's clock, for the times that several servers sharing one
// database compare (sessions' last use, the login brake's waits, form
// tokens' ages): the servers' own clocks may disagree by minutes, the
// database has one. Milliseconds since 1970.
#pragma once

#include <cstdint>

#include "store/database.h"

namespace orvo::store {

// One statement on `db`; SQLite's is this machine's clock.
std::int64_t database_now_ms(Database& db);

}  // namespace orvo::store
