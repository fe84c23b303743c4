// The database a test works on, on either engine: a SQLite file in the test's
// folder, or a schema of its own on the test server named by ORVO_TEST_PG
// (`scripts/pg-test-server start` prints it), made empty for the test and
// dropped after it.
//
// ORVO_TEST_ENGINE=postgresql makes PostgreSQL the engine of the fixtures
// that follow the suite's engine; tests of both engines skip PostgreSQL when
// ORVO_TEST_PG is not set.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "store/dialect.h"

namespace orvo::testing {

// The engine the whole suite runs on.
store::EngineKind suite_engine();

// The address of the test server; "" when there is none.
std::string test_pg_server();

class TestDatabase {
 public:
  // A SQLite database at `file` (not made here), or a fresh PostgreSQL schema.
  // Throws when PostgreSQL is asked for without a test server.
  TestDatabase(store::EngineKind engine, const std::filesystem::path& file);
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  // What `Database::open` and `orvopro init --database` take.
  const std::string& address() const { return address_; }
  store::EngineKind engine() const { return engine_; }
  // `InitOptions::database`: "" for SQLite, whose file init makes itself.
  std::string for_init() const { return engine_ == store::EngineKind::kPostgres ? address_ : ""; }

 private:
  store::EngineKind engine_;
  std::string address_;
  std::string schema_;  // PostgreSQL only
};

// Names the instances of a test suite run on both engines: "SQLite", "PostgreSQL".
struct EngineName {
  std::string operator()(const ::testing::TestParamInfo<store::EngineKind>& info) const {
    return info.param == store::EngineKind::kSqlite ? "SQLite" : "PostgreSQL";
  }
};

}  // namespace orvo::testing
