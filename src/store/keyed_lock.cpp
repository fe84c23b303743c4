#include "store/keyed_lock.h"

#include <string>

namespace orvo::store {

namespace {

// The SQLSTATE PostgreSQL reports when a lock wait ran past lock_timeout.
constexpr std::string_view kLockNotAvailable = "SQLSTATE 55P03";

}  // namespace

void lock_key(Database& db, std::string_view kind, std::string_view key,
              std::source_location where) {
  if (db.dialect().kind() == EngineKind::kSqlite) return;
  try {
    // Advisory locks are the whole database's: the schema keeps the sites
    // that share one database apart. Two 32-bit hashes; a shared hash of two
    // keys only makes one wait longer.
    db.query("SELECT pg_advisory_xact_lock(hashtext(current_schema() || ':' || ?), hashtext(?))",
             {std::string(kind), std::string(key)}, where);
  } catch (const DbError& e) {
    if (std::string_view(e.what()).find(kLockNotAvailable) == std::string_view::npos) throw;
    throw DbError(e.number(),
                  "another server holds the " + std::string(kind) + " " + std::string(key) +
                      " for longer than the lock time-out: " + e.what(),
                  where);
  }
}

}  // namespace orvo::store
