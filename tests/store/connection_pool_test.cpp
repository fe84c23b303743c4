// The pool on the suite's engine: what it keeps, and what it refuses to
// lend again.
#include "store/connection_pool.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "store/schema.h"
#include "support/site_fixture.h"
#include "support/test_database.h"

namespace orvo::store {
namespace {

class ConnectionPoolTest : public ::testing::Test {
 protected:
  ConnectionPoolTest() {
    Database db = Database::open(place.address(), Database::Mode::kCreate);
    create_schema(db);
  }
  orvo::testing::TempDir dir;
  orvo::testing::TestDatabase place{orvo::testing::suite_engine(), dir.path() / "t.db"};
  ConnectionPool pool{place.address(), 2};
};

TEST_F(ConnectionPoolTest, KeepsAtMostItsIdleConnectionsAndLendsThemAgain) {
  {
    std::vector<Lease> at_once;
    for (int i = 0; i < 5; ++i) at_once.push_back(pool.lend());
  }
  EXPECT_EQ(pool.opened(), 5u);
  EXPECT_EQ(pool.idle(), 2u);
  for (int i = 0; i < 4; ++i) pool.with([](Database& db) { db.query("SELECT 1"); });
  EXPECT_EQ(pool.opened(), 5u);
  // Another connection for another thread comes from the same pool.
  {
    Lease first = pool.lend();
    Lease second = first.another();
    EXPECT_EQ(pool.idle(), 0u);
  }
  EXPECT_EQ(pool.opened(), 5u);
}

// Each case ends a lease in a state the next user must not inherit.
TEST_F(ConnectionPoolTest, AConnectionUnfitForTheNextUserIsClosed) {
  struct Case {
    const char* what;
    void (*end)(Lease lease);
  };
  const Case cases[] = {
      {"inside a transaction", [](Lease db) { db->execute_script("BEGIN"); }},
      {"given up by an exception",
       [](Lease db) {
         try {
           Lease held = std::move(db);
           throw std::runtime_error("given up");
         } catch (const std::runtime_error&) {
         }
       }},
  };
  for (const Case& c : cases) {
    c.end(pool.lend());
    EXPECT_EQ(pool.idle(), 0u) << c.what;
    pool.with([](Database& next) { EXPECT_EQ(next.query("SELECT 1").field(0).integer(), 1); });
    EXPECT_EQ(pool.idle(), 1u) << c.what;
  }
}

TEST_F(ConnectionPoolTest, RowsStillBeingReadKeepTheirConnectionOutOfThePool) {
  std::optional<Cursor> rows;
  {
    Lease db = pool.lend();
    rows.emplace(db->query("SELECT 1 UNION SELECT 2 ORDER BY 1"));
  }
  // SQLite's rows come from the connection as they are read; PostgreSQL's
  // are all in memory already.
  const bool sqlite = orvo::testing::suite_engine() == EngineKind::kSqlite;
  EXPECT_EQ(pool.idle(), sqlite ? 0u : 1u);
  rows->next();
  EXPECT_EQ(rows->field(0).integer(), 2);
}

TEST_F(ConnectionPoolTest, WhatOneUserWatchedIsNotWatchedForTheNext) {
  int seen = 0;
  pool.with([&](Database& db) { db.observe([&](std::string_view, const Params&) { ++seen; }); });
  pool.with([](Database& db) { db.query("SELECT 1"); });
  EXPECT_EQ(pool.opened(), 1u);
  EXPECT_EQ(seen, 0);
}

// A statement that finds the connection gone marks it lost: every use after
// it fails at once with the same reason, and the pool closes it at its end.
TEST_F(ConnectionPoolTest, AConnectionFoundLostFailsAtOnceAndIsNotLentAgain) {
  if (place.engine() != EngineKind::kPostgres)
    GTEST_SKIP() << "a SQLite file has no server to drop connections";
  {
    Lease lease = pool.lend();
    const std::int64_t pid = lease->query("SELECT pg_backend_pid()").field(0).integer();
    // The test's own connection, ended as a restart of the server would end it.
    Database admin = Database::open(place.address());
    ASSERT_EQ(admin.query("SELECT pg_terminate_backend(?, 5000)", {pid}).field(0).integer(), 1);
    std::string first;
    try {
      lease->query("SELECT 1");
      FAIL() << "a query ran on a terminated connection";
    } catch (const ConnectionLost& lost) {
      first = lost.what();
    }
    EXPECT_TRUE(first.starts_with("the connection to the database was lost: ")) << first;
    EXPECT_TRUE(lease->lost());
    for (const auto& use : std::vector<std::function<void()>>{
             [&] { lease->execute("UPDATE Config SET STimeOut = 1"); },
             [&] { lease->transaction([] {}); }, [&] { lease->open_writable("Config", ""); }}) {
      try {
        use();
        ADD_FAILURE() << "a lost connection was used";
      } catch (const ConnectionLost& lost) {
        EXPECT_EQ(std::string(lost.what()), first);
      }
    }
    EXPECT_FALSE(lease->reusable());
  }
  EXPECT_EQ(pool.idle(), 0u);
  pool.with([](Database& db) { EXPECT_EQ(db.query("SELECT 1").field(0).integer(), 1); });
  EXPECT_EQ(pool.opened(), 2u);
}

}  // namespace
}  // namespace orvo::store
