// Sessions and the login brake in the database: two stores on one database
// stand for two servers sharing it; on the suite's engine.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "host/shared_login_throttle.h"
#include "host/shared_session_store.h"
#include "store/schema.h"
#include "support/site_fixture.h"
#include "support/test_database.h"

namespace orvo::host {
namespace {

using namespace std::chrono_literals;
using testing::suite_engine;
using testing::TempDir;
using testing::TestDatabase;

class SharedStateTest : public ::testing::Test {
 protected:
  SharedStateTest() {
    store::Database db = store::Database::open(file, store::Database::Mode::kCreate);
    store::create_schema(db);
  }
  TempDir dir;
  TestDatabase place{suite_engine(), dir.path() / "news.db"};
  std::string file = place.address();
  // One pool for each of the two servers.
  store::ConnectionPool pool_one{file}, pool_two{file};
};

TEST_F(SharedStateTest, ASessionMadeOnOneServerIsKnownToTheOther) {
  SharedSessionStore one(pool_one), two(pool_two);
  const std::string id = one.create({{"UserName", "ed"}, {"UserPassword", "h1"}}, 20);
  ASSERT_EQ(two.find(id), (SessionValues{{"UserName", "ed"}, {"UserPassword", "h1"}}));
  two.set_value(id, "UserPassword", "h2");
  EXPECT_EQ(one.find(id)->at("UserPassword"), "h2");
  one.erase(id);
  EXPECT_FALSE(two.find(id));

  // The table holds no id that would open a session.
  const std::string kept = one.create({{"UserName", "ed"}}, 20);
  store::Database db = store::Database::open(file);
  for (store::Cursor row = db.query("SELECT * FROM SharedSession"); !row.eof(); row.next())
    for (int i = 0; i < row.columns().size(); ++i)
      EXPECT_EQ(row.field(i).text().find(kept), std::string::npos);
}

TEST_F(SharedStateTest, ErasingAUserEndsHisSessionsOnEveryServerButTheOneKept) {
  SharedSessionStore one(pool_one), two(pool_two);
  const std::string kept = one.create({{"UserName", "ed"}}, 20);
  const std::string other = two.create({{"UserName", "ed"}}, 20);
  const std::string ann = two.create({{"UserName", "ann"}}, 20);
  one.erase_user("ed", kept);
  EXPECT_TRUE(two.find(kept));
  EXPECT_FALSE(one.find(other));
  EXPECT_TRUE(one.find(ann));
}

TEST_F(SharedStateTest, ASessionEndsAfterItsTimeOutWithoutUseOnAnyServer) {
  SharedSessionStore one(pool_one), two(pool_two);
  std::int64_t now = 1'000'000'000'000;
  const auto at = [&](std::int64_t later) {
    now += later;
    one.set_now_for_testing(now);
    two.set_now_for_testing(now);
  };
  at(0);
  const std::string id = one.create({{"UserName", "ed"}}, 2);
  at(90'000);
  EXPECT_TRUE(two.find(id));  // a use on the other server counts
  at(90'000);
  EXPECT_TRUE(one.find(id));
  two.set_timeout(id, 1);
  at(61'000);
  EXPECT_FALSE(one.find(id));
  EXPECT_FALSE(two.find(id));
}

// One whole attempt: the wait it met (0 when admitted; -1 busy), ended as `outcome`.
long attempt(LoginThrottle& brake, const std::string& address, const std::string& user = "ann",
             LoginOutcome outcome = LoginOutcome::kFailed) {
  const Admission a = brake.begin_attempt(address, user);
  if (a.kind != Admission::kAdmitted) return a.kind == Admission::kBusy ? -1 : a.wait_seconds;
  brake.end_attempt(address, user, outcome);
  return 0;
}

TEST_F(SharedStateTest, TheBrakeHoldsAcrossServers) {
  SharedLoginThrottle one(pool_one), two(pool_two);
  auto now = std::chrono::milliseconds(1'000'000'000'000);
  const auto at = [&](auto later) {
    now += later;
    one.set_now_for_testing(now);
    two.set_now_for_testing(now);
  };
  at(0s);
  EXPECT_EQ(attempt(one, "192.0.2.1"), 0);
  EXPECT_EQ(attempt(two, "192.0.2.1"), 0);
  EXPECT_EQ(attempt(one, "192.0.2.1"), 0);
  EXPECT_EQ(attempt(two, "192.0.2.1"), 0);
  EXPECT_EQ(attempt(one, "192.0.2.1"), 1);
  EXPECT_EQ(attempt(two, "192.0.2.2"), 0);
  // Another account from the braked address is not slowed, and its success
  // leaves the braked account's record.
  EXPECT_EQ(attempt(two, "192.0.2.1", "eve", LoginOutcome::kSucceeded), 0);
  EXPECT_EQ(attempt(one, "192.0.2.1"), 1);
  at(1s);
  EXPECT_EQ(attempt(two, "192.0.2.1"), 0);
  EXPECT_EQ(attempt(one, "192.0.2.1"), 2);
  at(2s);
  EXPECT_EQ(attempt(one, "192.0.2.1", "ann", LoginOutcome::kSucceeded), 0);
  EXPECT_EQ(attempt(two, "192.0.2.1"), 0);
  // An hour later the old records are gone from the table.
  at(61min);
  EXPECT_EQ(attempt(one, "198.51.100.1"), 0);
  store::Database db = store::Database::open(file);
  EXPECT_EQ(db.query("SELECT count(*) FROM LoginBrakeRecord").field(0).integer(), 2);
}

TEST_F(SharedStateTest, AttemptsMadeAtOnceOnTwoServersAreEachCounted) {
  SharedLoginThrottle one(pool_one), two(pool_two);
  // Failures already spent the free attempts: one at a time from now on.
  for (int i = 0; i < 3; ++i) attempt(one, "192.0.2.9");
  std::vector<std::thread> threads;
  std::atomic<int> admitted{0};
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      if ((i % 2 ? one : two).begin_attempt("192.0.2.9", "ann").kind == Admission::kAdmitted)
        ++admitted;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(admitted, 1);
  // The slots of attempts in flight are in the table for every server.
  store::Database db = store::Database::open(file);
  EXPECT_EQ(db.query("SELECT InFlight FROM LoginBrakeRecord WHERE Address = '192.0.2.9'")
                .field(0)
                .integer(),
            1);
}

}  // namespace
}  // namespace orvo::host
