// The tables that several servers sharing one database keep their common
// state in: sessions, the login brake, the console's form tokens and the
// work of regeneration runs split over servers. Plain SQL types only, so the
// same statements make them on either engine.
//
// Times are milliseconds since 1970 (BIGINT), so that servers compare them
// without a common time zone. Secrets (session ids) are stored as digests.
#pragma once

#include "store/database.h"

namespace orvo::store {

// Creates each shared table and index that is missing; leaves the rest alone.
void create_shared_tables(Database& db);

}  // namespace orvo::store
