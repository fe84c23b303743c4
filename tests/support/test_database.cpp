/*
 * Chooses the engine and gives each test a database address of its own. On PostgreSQL a schema is
 * made first and then named in the address as the search path, so connections opened with that
 * address work inside it. The schema's name also tells the destructor what to drop.
 */
#include "support/test_database.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>

#include "store/database.h"

namespace orvo::testing {

namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

store::EngineKind suite_engine() {
  return environment("ORVO_TEST_ENGINE") == "postgresql" ? store::EngineKind::kPostgres
                                                         : store::EngineKind::kSqlite;
}

std::string test_pg_server() {
  return environment("ORVO_TEST_PG");
}

TestDatabase::TestDatabase(store::EngineKind engine, const std::filesystem::path& file)
    : engine_(engine) {
  if (engine == store::EngineKind::kSqlite) {
    address_ = file.string();
    return;
  }
  const std::string server = test_pg_server();
  if (server.empty()) throw std::runtime_error("ORVO_TEST_PG names no PostgreSQL test server");
  static std::atomic<int> made{0};
  // One process runs one test at a time; the process id keeps parallel
  // processes apart.
  schema_ = "t" + std::to_string(::getpid()) + "_" + std::to_string(++made);
  store::Database admin = store::Database::open(server);
  admin.execute_script("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE; CREATE SCHEMA " + schema_);
  // The escaped part decodes to "-csearch_path=t123_1" for process 123's first schema. An address
  // that already has a query gets the option after "&".
  address_ = server + (server.find('?') == std::string::npos ? "?" : "&") +
             "options=-csearch_path%3D" + schema_;
}

TestDatabase::~TestDatabase() {
  // An empty name means SQLite, which has no schema to drop.
  if (schema_.empty()) return;
  try {
    store::Database::open(test_pg_server()).execute_script("DROP SCHEMA " + schema_ + " CASCADE");
  } catch (...) {
    // A schema left behind goes with the test server's data folder.
  }
}

}  // namespace orvo::testing
