// Sessions and the login brake in the database: two stores on one database
// file stand for two servers sharing it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "host/shared_login_throttle.h"
#include "host/shared_session_store.h"
#include "store/schema.h"
#include "support/site_fixture.h"

namespace orvo::host {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

class SharedStateTest : public ::testing::Test {
 protected:
  SharedStateTest() {
    store::Database db = store::Database::open(file, store::Database::Mode::kCreate);
    store::create_schema(db);
  }
  TempDir dir;
  std::filesystem::path file = dir.path() / "news.db";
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

TEST_F(SharedStateTest, TheBrakeHoldsAcrossServers) {
  SharedLoginThrottle one(pool_one), two(pool_two);
  auto now = std::chrono::milliseconds(1'000'000'000'000);
  const auto at = [&](auto later) {
    now += later;
    one.set_now_for_testing(now);
    two.set_now_for_testing(now);
  };
  at(0s);
  EXPECT_EQ(one.begin_attempt("192.0.2.1"), 0);
  EXPECT_EQ(two.begin_attempt("192.0.2.1"), 0);
  EXPECT_EQ(one.begin_attempt("192.0.2.1"), 0);
  EXPECT_EQ(two.begin_attempt("192.0.2.1"), 0);
  EXPECT_EQ(one.begin_attempt("192.0.2.1"), 1);
  EXPECT_EQ(two.begin_attempt("192.0.2.2"), 0);
  at(1s);
  EXPECT_EQ(two.begin_attempt("192.0.2.1"), 0);
  EXPECT_EQ(one.begin_attempt("192.0.2.1"), 2);
  one.succeeded("192.0.2.1");
  EXPECT_EQ(two.begin_attempt("192.0.2.1"), 0);
  // An hour later the old addresses are gone from the table.
  at(61min);
  EXPECT_EQ(one.begin_attempt("198.51.100.1"), 0);
  store::Database db = store::Database::open(file);
  EXPECT_EQ(db.query("SELECT count(*) FROM LoginBrake").field(0).integer(), 1);
}

TEST_F(SharedStateTest, AttemptsMadeAtOnceOnTwoServersAreEachCounted) {
  SharedLoginThrottle one(pool_one), two(pool_two);
  std::vector<std::thread> threads;
  std::atomic<int> passed{0};
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      if ((i % 2 ? one : two).begin_attempt("192.0.2.9") == 0) ++passed;
    });
  for (auto& t : threads) t.join();
  // Three free attempts and the fourth that starts the first wait.
  EXPECT_EQ(passed, 4);
}

}  // namespace
}  // namespace orvo::host
