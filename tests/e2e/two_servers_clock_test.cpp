// Servers of one database whose clocks disagree: one runs ahead (by libfaketime,
// preloaded into its process) and still helps the other's run, and neither it
// nor another one as far ahead, started in the middle of the run, takes the
// live run for dead. PostgreSQL only: on SQLite the database's clock is the
// one of the process that reads it, and the servers share one machine anyway.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <thread>

#include "e2e/shared_instance.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The threaded build: the server's threads read the clock at once.
constexpr const char* kFaketime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1";
constexpr int kArticles = 1500;

struct Skew {
  std::string name, faketime;  // FAKETIME's relative offset
};
void PrintTo(const Skew& s, std::ostream* out) {
  *out << s.name << " (" << s.faketime << ")";
}

class TwoServersClockTest : public ::testing::TestWithParam<Skew>, protected SharedInstance {
 protected:
  void SetUp() override {
    if (!fs::exists(kFaketime)) GTEST_SKIP() << "no libfaketime (Debian's faketime)";
    if (suite_engine() != store::EngineKind::kPostgres)
      GTEST_SKIP() << "the database's clock is the server's own on SQLite";
    make_instance(store::EngineKind::kPostgres);
    add_category(5, "wire", "Wire", 10);
    add_articles(kArticles);
  }

  // Its wall clock ahead; its steady clock as it is, for its own waits.
  std::unique_ptr<ServerProcess> skewed(const std::string& name, const std::string& jobs) {
    // A server built with ASan refuses a library preloaded before its runtime
    // unless told that the order is meant.
    const char* asan = std::getenv("ASAN_OPTIONS");
    return std::make_unique<ServerProcess>(
        paths.root, std::vector<std::string>{"--jobs", jobs}, name,
        std::vector<std::string>{
            std::string("LD_PRELOAD=") + kFaketime, "FAKETIME=" + GetParam().faketime,
            "FAKETIME_DONT_FAKE_MONOTONIC=1",
            std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : std::string()) +
                "verify_asan_link_order=0"});
  }

  // Waits until `sql` counts at least `n`; false after a while.
  bool soon(const std::string& sql, long long n) {
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (count(sql) < n)
      if (std::chrono::steady_clock::now() > end)
        return false;
      else
        std::this_thread::sleep_for(1ms);
    return true;
  }
};

INSTANTIATE_TEST_SUITE_P(Ahead, TwoServersClockTest,
                         ::testing::Values(Skew{"TenSeconds", "+10"},
                                           Skew{"ElevenMinutes", "+11m"}),
                         [](const auto& info) { return info.param.name; });

TEST_P(TwoServersClockTest, AServerWhoseClockIsAheadHelpsTheRunAndNeverDropsIt) {
  ServerProcess starter(paths.root, {"--jobs", "1"}, "starter");
  const auto helper = skewed("helper", "2");
  ASSERT_TRUE(soon("SELECT count(*) FROM RegenServer", 2));
  const std::string cookie = log_in_admin(starter);
  for (int i = 0; i < kArticles; ++i) fs::remove(page(i));
  auto run = std::async(std::launch::async, [&] { return regenerate(starter, cookie); });

  // A helper's lease ends; the starter's own slices hold for good.
  EXPECT_TRUE(
      soon("SELECT count(*) FROM RegenSlice WHERE State <> 'open' AND LeaseUntil < "
           "9000000000000000000",
           1))
      << "the helper whose clock is ahead took no slice";
  // One more, started while the run goes on: its first step is the tidy one.
  const auto late = skewed("late", "1");
  EXPECT_TRUE(soon("SELECT count(*) FROM RegenServer", 3));
  const long long runs_after_tidy = count("SELECT count(*) FROM RegenRun");

  const std::string answer = run.get();
  EXPECT_EQ(runs_after_tidy, 1) << "the run ended before the late server tidied";
  EXPECT_NE(answer.find("showpro.style.display = 'none'"), std::string::npos) << answer;
  EXPECT_EQ(answer.find(" Error "), std::string::npos) << answer;
  EXPECT_EQ(answer.find("left the work table"), std::string::npos);
  for (int i = 0; i < kArticles; ++i) EXPECT_TRUE(fs::exists(page(i))) << i;
  EXPECT_EQ(count("SELECT count(*) FROM RegenRun"), 0);

  // The session of the server on time is good on the one ahead.
  auto res = add(*helper, cookie, "Ahead");
  ASSERT_TRUE(res);
  EXPECT_NE(res->body.find("The article has been added."), std::string::npos) << res->body;
}

}  // namespace
}  // namespace orvo::testing
