// A test of both engines on a fresh database with the site's schema: a SQLite
// file in the test's folder, or a schema of its own on the test server
// (skipped when ORVO_TEST_PG names none).
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "store/database.h"
#include "store/schema.h"
#include "support/site_fixture.h"
#include "support/test_database.h"

namespace orvo::testing {

class FreshSchemaTest : public ::testing::TestWithParam<store::EngineKind> {
 protected:
  void SetUp() override {
    if (pg() && test_pg_server().empty()) GTEST_SKIP() << "no ORVO_TEST_PG";
    place.emplace(GetParam(), dir.path() / "news.db");
    db.emplace(store::Database::open(place->address(), store::Database::Mode::kCreate));
    store::create_schema(*db);
  }
  bool pg() const { return GetParam() == store::EngineKind::kPostgres; }

  TempDir dir;
  std::optional<TestDatabase> place;
  std::optional<store::Database> db;
};

}  // namespace orvo::testing
