// Keyed locks and the time limits of PostgreSQL connections: a held key
// stops only writers of the same kind and key, and they fail after the lock
// time-out naming it; every connection carries the limits, and an address's
// own options replace them.
#include "store/keyed_lock.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/site_fixture.h"
#include "support/test_database.h"

namespace orvo::store {
namespace {

using orvo::testing::TempDir;
using orvo::testing::TestDatabase;

class KeyedLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (orvo::testing::test_pg_server().empty()) GTEST_SKIP() << "no ORVO_TEST_PG";
    place.emplace(EngineKind::kPostgres, dir.path() / "t.db");
  }
  // A connection that waits one second for a lock instead of ten.
  Database impatient() { return Database::open(place->address() + "%20-clock_timeout%3D1s"); }
  static std::string shown(Database& db, const char* setting) {
    return db.query(std::string("SHOW ") + setting).field(0).text();
  }

  TempDir dir;
  std::optional<TestDatabase> place;
};

TEST_F(KeyedLockTest, AHeldKeyStopsOnlyTheSameKindAndKeyAndTheWaitEndsNamingIt) {
  Database holder = Database::open(place->address());
  Database other = impatient();
  holder.transaction([&] {
    lock_key(holder, "category", "5");
    const struct {
      const char* kind;
      const char* key;
      bool waits;
    } cases[] = {{"category", "5", true}, {"category", "6", false}, {"folder", "5", false}};
    for (const auto& c : cases) {
      std::string failure;
      try {
        other.transaction([&] { lock_key(other, c.kind, c.key); });
      } catch (const DbError& e) {
        failure = e.what();
      }
      if (c.waits) {
        EXPECT_NE(failure.find(std::string(c.kind) + " " + c.key), std::string::npos) << failure;
        EXPECT_NE(failure.find("lock time-out"), std::string::npos) << failure;
      } else {
        EXPECT_EQ(failure, "") << c.kind << " " << c.key;
      }
    }
  });
  // Released with the holder's transaction.
  EXPECT_NO_THROW(other.transaction([&] { lock_key(other, "category", "5"); }));
}

TEST_F(KeyedLockTest, EveryConnectionHasTheTimeLimitsAndTheAddressMayReplaceThem) {
  Database plain = Database::open(place->address());
  EXPECT_EQ(shown(plain, "lock_timeout"), "10s");
  EXPECT_EQ(shown(plain, "statement_timeout"), "1min");
  EXPECT_EQ(shown(plain, "idle_in_transaction_session_timeout"), "1min");
  Database own = impatient();
  EXPECT_EQ(shown(own, "lock_timeout"), "1s");
  EXPECT_EQ(shown(own, "statement_timeout"), "1min");
}

}  // namespace
}  // namespace orvo::store
