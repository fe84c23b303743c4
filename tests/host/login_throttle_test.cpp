// The brake on repeated log-ins, one address's story per case.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "host/login.h"
#include "host/session_store.h"

namespace orvo::host {
namespace {

using namespace std::chrono_literals;

struct Step {
  std::chrono::seconds later;  // time passed before the step
  enum { kTry, kSuccess } what;
  long wait;  // for kTry: what begin_attempt returns
};

TEST(LoginThrottle, CountsEachAttemptAndKeepsTheCountAfterALockOut) {
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"three attempts are free, then the waits double",
       {{0s, Step::kTry, 0},
        {0s, Step::kTry, 0},
        {0s, Step::kTry, 0},
        {0s, Step::kTry, 0},
        {0s, Step::kTry, 1},
        {1s, Step::kTry, 0},
        {0s, Step::kTry, 2},
        {2s, Step::kTry, 0},
        {1s, Step::kTry, 3}}},
      {"a refused attempt does not count",
       {{0s, Step::kTry, 0},
        {0s, Step::kTry, 0},
        {0s, Step::kTry, 0},
        {0s, Step::kTry, 0},
        {0s, Step::kTry, 1},
        {0s, Step::kTry, 1},
        {1s, Step::kTry, 0},
        {0s, Step::kTry, 2}}},
      {"the count survives the end of a lock-out",
       {{0s, Step::kTry, 0},
        {0s, Step::kTry, 0},
        {0s, Step::kTry, 0},
        {0s, Step::kTry, 0},
        {10min, Step::kTry, 0},
        {0s, Step::kTry, 2}}},
      {"an hour without attempts starts afresh",
       {{0s, Step::kTry, 0},
        {0s, Step::kTry, 0},
        {0s, Step::kTry, 0},
        {0s, Step::kTry, 0},
        {61min, Step::kTry, 0},
        {0s, Step::kTry, 0},
        {0s, Step::kTry, 0},
        {0s, Step::kTry, 0},
        {0s, Step::kTry, 1}}},
      {"a success clears the address",
       {{0s, Step::kTry, 0},
        {0s, Step::kTry, 0},
        {0s, Step::kTry, 0},
        {0s, Step::kSuccess, 0},
        {0s, Step::kTry, 0},
        {0s, Step::kTry, 0},
        {0s, Step::kTry, 0},
        {0s, Step::kTry, 0},
        {0s, Step::kTry, 1}}},
  };
  for (const auto& c : cases) {
    MemoryLoginThrottle throttle;
    auto now = std::chrono::milliseconds(1000h);
    int n = 0;
    for (const Step& s : c.steps) {
      now += s.later;
      throttle.set_now_for_testing(now);
      ++n;
      if (s.what == Step::kSuccess)
        throttle.succeeded("192.0.2.1");
      else
        EXPECT_EQ(throttle.begin_attempt("192.0.2.1"), s.wait) << c.name << ", step " << n;
    }
  }
}

TEST(LoginThrottle, AddressesAreKeptApart) {
  MemoryLoginThrottle throttle;
  for (int i = 0; i < 4; ++i) throttle.begin_attempt("192.0.2.1");
  EXPECT_GT(throttle.begin_attempt("192.0.2.1"), 0);
  EXPECT_EQ(throttle.begin_attempt("192.0.2.2"), 0);
}

TEST(LoginThrottle, OnlyAddressesWithoutRecentAttemptsAreDropped) {
  MemoryLoginThrottle throttle;
  auto now = std::chrono::milliseconds(1000h);
  const auto at = [&](auto later) { throttle.set_now_for_testing(now += later); };
  at(0s);
  for (int i = 0; i < 1100; ++i)
    throttle.begin_attempt("10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256));
  at(30min);
  for (int i = 0; i < 4; ++i) throttle.begin_attempt("198.51.100.1");
  at(31min);  // the first 1100 are an hour old now, the last one is not
  throttle.begin_attempt("203.0.113.1");
  EXPECT_EQ(throttle.size(), 2u);
  // The address kept its count: its lock-out is over, but the next one is longer.
  EXPECT_EQ(throttle.begin_attempt("198.51.100.1"), 0);
  EXPECT_EQ(throttle.begin_attempt("198.51.100.1"), 2);
}

TEST(SessionTimeOut, OneRuleForTheStoredSetting) {
  const struct {
    long stored, minutes;
  } cases[] = {{30, 30}, {1, 1}, {0, 20}, {-5, 20}, {1L << 40, 366L * 24 * 60}};
  for (const auto& c : cases) EXPECT_EQ(effective_timeout_minutes(c.stored), c.minutes) << c.stored;
}

}  // namespace
}  // namespace orvo::host
