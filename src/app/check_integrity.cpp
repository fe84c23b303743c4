/*
 * Asks the database engine about its own state and turns each fault into a problem line. SQLite
 * examines itself with one statement; for PostgreSQL the system catalogs are read and compared
 * with the names the schema should have. Nothing is added here for the repair to act on, so these
 * problems are still there after one.
 */
#include "app/check_integrity.h"

#include <set>

#include "base/text.h"
#include "store/schema.h"

namespace orvo::app::check {

namespace {

void sqlite_integrity(store::Database& db, Findings& findings) {
  // SQLite answers with the single row "ok" when all is well, otherwise with rows that describe
  // the faults.
  for (store::Cursor c = db.query("PRAGMA integrity_check"); !c.eof(); c.next()) {
    const std::string line = c.field(0).text();
    if (line != "ok") findings.add("integrity", "database: " + line);
  }
}

// `kinds` goes into the SQL as it stands, so it must be a literal list of quoted relkind letters,
// such as "'r', 'p'" for plain and partitioned tables.
std::set<std::string> names_in_schema(store::Database& db, const char* kinds) {
  std::set<std::string> names;
  for (store::Cursor c =
           db.query(std::string("SELECT c.relname FROM pg_catalog.pg_class c JOIN "
                                "pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                                "WHERE n.nspname = current_schema() AND c.relkind IN (") +
                    kinds + ")");
       !c.eof(); c.next())
    names.insert(c.field(0).text());
  return names;
}

void pg_integrity(store::Database& db, Findings& findings) {
  // PostgreSQL folds unquoted names to lower case.
  const std::set<std::string> tables = names_in_schema(db, "'r', 'p'");
  std::vector<std::string> wanted = store::schema_table_names();
  wanted.push_back("NewsSearch");
  // The catalog holds the folded name, so "NewsSearch" has to be looked up as "newssearch".
  for (const std::string& t : wanted)
    if (!tables.contains(text::to_lower(t))) findings.add("missing-table", "table=" + t);
  const std::set<std::string> indexes = names_in_schema(db, "'i'");
  for (const std::string& i : store::schema_index_names())
    if (!indexes.contains(text::to_lower(i))) findings.add("missing-index", "index=" + i);
  // An invalid index still has its catalog row and passes the name check above, so its flags need
  // a query of their own. This one covers every index of the schema, listed or not.
  for (store::Cursor c = db.query(
           "SELECT c.relname FROM pg_catalog.pg_index i JOIN pg_catalog.pg_class c ON c.oid = "
           "i.indexrelid JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE "
           "n.nspname = current_schema() AND NOT (i.indisvalid AND i.indisready)");
       !c.eof(); c.next())
    findings.add("invalid-index", "index=" + c.field(0).text());
  if (db.query("SELECT 1 FROM pg_catalog.pg_extension WHERE extname = 'pg_trgm'").eof())
    findings.add("missing-extension", "extension=pg_trgm");
}

}  // namespace

void check_integrity(store::Database& db, Findings& findings) {
  if (db.dialect().kind() == store::EngineKind::kSqlite)
    sqlite_integrity(db, findings);
  else
    pg_integrity(db, findings);
}

}  // namespace orvo::app::check
