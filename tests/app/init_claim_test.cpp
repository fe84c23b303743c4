// Two `init --database` of one empty PostgreSQL database at the same moment:
// one makes the site, the other is turned away with a message that says why
// and leaves no instance folder. An init that fails on the way removes the
// folders it made. (On SQLite every init makes its own file in its folder.)
#include "store/init_claim.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

#include "app/instance.h"
#include "store/database.h"
#include "support/site_fixture.h"
#include "support/test_database.h"

namespace orvo::app {
namespace {

namespace fs = std::filesystem;
using orvo::testing::TempDir;
using orvo::testing::TestDatabase;

class InitClaimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (orvo::testing::test_pg_server().empty()) GTEST_SKIP() << "no ORVO_TEST_PG";
  }

  // The failure of an init, "" when it made the instance.
  static std::string init(const fs::path& dir, const TestDatabase& pg) {
    try {
      create_instance(dir, {.admin_password = "admin password", .database = pg.address()});
      return "";
    } catch (const std::exception& e) {
      return e.what();
    }
  }

  static long long count(const TestDatabase& pg, const std::string& sql) {
    return store::Database::open(pg.address()).query(sql).field(0).integer();
  }

  TempDir dir;
};

TEST_F(InitClaimTest, TwoInitsOfOneDatabaseAtOnceMakeOneSite) {
  for (int round = 0; round < 3; ++round) {
    const TestDatabase pg(store::EngineKind::kPostgres, "");
    const fs::path a = dir.path() / ("a" + std::to_string(round));
    const fs::path b = dir.path() / ("b" + std::to_string(round));
    std::string failure_a, failure_b;
    std::latch start(2);
    std::thread other([&] {
      start.arrive_and_wait();
      failure_b = init(b, pg);
    });
    start.arrive_and_wait();
    failure_a = init(a, pg);
    other.join();

    ASSERT_NE(failure_a.empty(), failure_b.empty())
        << "exactly one makes the site: " << failure_a << " | " << failure_b;
    const std::string& failure = failure_a.empty() ? failure_b : failure_a;
    const bool turned_away =
        failure.find("another init is making a site in postgresql://") != std::string::npos ||
        failure.find(" already holds a site") != std::string::npos;
    EXPECT_TRUE(turned_away) << failure;
    EXPECT_NE(failure.find("nothing was changed"), std::string::npos) << failure;
    EXPECT_FALSE(fs::exists(failure_a.empty() ? b : a)) << "the one turned away made no folder";
    EXPECT_TRUE(fs::exists(InstancePaths(failure_a.empty() ? a : b).admin / "conn.asp"));
    EXPECT_EQ(count(pg, "SELECT count(*) FROM Config"), 1);
    EXPECT_EQ(count(pg, "SELECT count(*) FROM UserManage"), 1);
  }
}

// While one init holds the claim, another one makes nothing; once it is
// gone, the database is free again.
TEST_F(InitClaimTest, AnInitWhileAnotherMakesTheSiteIsTurnedAway) {
  const TestDatabase pg(store::EngineKind::kPostgres, "");
  {
    const std::optional<store::InitClaim> held = store::InitClaim::take(pg.address());
    ASSERT_TRUE(held.has_value());
    EXPECT_FALSE(store::InitClaim::take(pg.address()).has_value()) << "one claim at a time";
    const std::string failure = init(dir.path() / "late", pg);
    EXPECT_NE(failure.find("another init is making a site in postgresql://"), std::string::npos)
        << failure;
    EXPECT_EQ(failure.find("options="), std::string::npos) << "the address as shown: " << failure;
    EXPECT_FALSE(fs::exists(dir.path() / "late"));
  }
  // A site in another schema of the same database claims apart.
  const TestDatabase elsewhere(store::EngineKind::kPostgres, "");
  const std::optional<store::InitClaim> other = store::InitClaim::take(elsewhere.address());
  EXPECT_TRUE(other.has_value());
  EXPECT_EQ(init(dir.path() / "site", pg), "");
  EXPECT_NE(init(dir.path() / "again", pg).find(" already holds a site"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.path() / "again"));
}

// A schema step that fails (here on a table of the same name that is not
// the site's) leaves the folder as it was: a new one goes again, one that
// was there stays, empty.
TEST_F(InitClaimTest, AnInitThatFailsOnTheWayRemovesTheFoldersItMade) {
  const TestDatabase pg(store::EngineKind::kPostgres, "");
  store::Database::open(pg.address()).execute_script("CREATE TABLE NewsSearch (x INTEGER)");
  EXPECT_NE(init(dir.path() / "new", pg), "");
  EXPECT_FALSE(fs::exists(dir.path() / "new"));
  fs::create_directories(dir.path() / "there");
  EXPECT_NE(init(dir.path() / "there", pg), "");
  EXPECT_TRUE(fs::is_directory(dir.path() / "there"));
  EXPECT_TRUE(fs::is_empty(dir.path() / "there"));
}

}  // namespace
}  // namespace orvo::app
