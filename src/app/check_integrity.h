// The database's own integrity check. SQLite: `PRAGMA integrity_check`
// (b-trees, indexes, constraints). PostgreSQL has no such statement for a
// whole database; the check there is that every table and list index the
// schema makes is in the site's schema, that no index of the schema is left
// invalid (a failed concurrent build, a broken one marked so), and that the
// search index's table and pg_trgm extension are there.
#pragma once

#include "app/check_findings.h"
#include "store/database.h"

namespace orvo::app::check {

void check_integrity(store::Database& db, Findings& findings);

}  // namespace orvo::app::check
