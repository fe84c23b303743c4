// The brake on repeated log-ins: one address's story with one account per
// case, then how addresses, accounts and attempts in flight meet.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "host/login.h"
#include "host/session_store.h"

namespace orvo::host {
namespace {

using namespace std::chrono_literals;

// The clock moves first, then the step acts. A kSuccess step does not look at its wait.
struct Step {
  std::chrono::seconds later;  // time passed before the step
  enum { kTry, kSuccess } what;
  long wait;  // for kTry: the wait begin_attempt gives, 0 when it admits
};

// One whole attempt: the wait it met (0 when admitted), ended as `outcome`.
long attempt(LoginThrottle& brake, const std::string& address, const std::string& user,
             LoginOutcome outcome = LoginOutcome::kFailed) {
  // Begins and ends the attempt in one go, so calls made one after another leave no slot taken. A
  // refused attempt returns before end_attempt, as there is nothing to end. Busy comes back as -1,
  // which cannot be mistaken for a wait in seconds.
  const Admission a = brake.begin_attempt(address, user);
  if (a.kind != Admission::kAdmitted) return a.kind == Admission::kBusy ? -1 : a.wait_seconds;
  brake.end_attempt(address, user, outcome);
  return 0;
}

// Three failures cost nothing, the fourth sets a wait of 1 second, the fifth 2 and the sixth 4. In
// the first case the sixth failure is followed by a pause of 1 second, so the last try meets the
// remaining 3. After ten idle minutes the next failure is still the fifth and sets 2 seconds;
// after 61 minutes the count is back at zero and four more tries are admitted.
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
      {"a success clears the account's record",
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
    // A set clock, moved only by the steps, keeps the expected seconds exact however long the test
    // takes to run.
    auto now = std::chrono::milliseconds(1000h);
    int n = 0;
    for (const Step& s : c.steps) {
      now += s.later;
      throttle.set_now_for_testing(now);
      ++n;
      if (s.what == Step::kSuccess)
        attempt(throttle, "192.0.2.1", "ann", LoginOutcome::kSucceeded);
      else
        EXPECT_EQ(attempt(throttle, "192.0.2.1", "ann"), s.wait) << c.name << ", step " << n;
    }
  }
}

// Four failures make ann wait at the first address, yet leave her account's own record below its
// higher limit, so the second address is admitted.
TEST(LoginThrottle, AddressesAreKeptApart) {
  MemoryLoginThrottle throttle;
  for (int i = 0; i < 4; ++i) attempt(throttle, "192.0.2.1", "ann");
  EXPECT_GT(attempt(throttle, "192.0.2.1", "ann"), 0);
  EXPECT_EQ(attempt(throttle, "192.0.2.2", "ann"), 0);
}

// Two records meet here: one per account and address with three free failures, and one per account
// with ten. Nine failures over three addresses and two more from new ones make eleven, so the
// twelfth attempt waits 1 second though its own address has none on record. The same address is
// still open to bob, because that brake belongs to ann's account.
TEST(LoginThrottle, RecordsAreKeptPerAccountAndAddressBesideOnePerAccount) {
  using O = LoginOutcome;
  struct Try {
    const char* address;
    const char* user;
    O outcome;
    long wait;  // what the attempt meets; 0: admitted
  };
  // All n attempts are expected to be admitted, which limits n to 4 for an address and account
  // with no failures yet: a fifth would meet the wait.
  const auto fails = [](const char* address, const char* user, int n) {
    return std::vector<Try>(n, Try{address, user, O::kFailed, 0});
  };
  // Takes both lists by value and returns the first with the second behind it, so nested calls
  // read in the order the attempts are made.
  const auto then = [](std::vector<Try> a, std::vector<Try> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const struct {
    const char* name;
    std::vector<Try> tries;
  } cases[] = {
      {"another account from the same address is not slowed",
       then(fails("192.0.2.1", "ann", 4),
            {{"192.0.2.1", "ann", O::kFailed, 1}, {"192.0.2.1", "bob", O::kSucceeded, 0}})},
      {"a success on one's own account leaves the other account's record",
       then(fails("192.0.2.1", "ann", 3), {{"192.0.2.1", "eve", O::kSucceeded, 0},
                                           {"192.0.2.1", "ann", O::kFailed, 0},
                                           {"192.0.2.1", "ann", O::kFailed, 1}})},
      {"a success clears the account's record at that address",
       then(fails("192.0.2.1", "ann", 3),
            then({{"192.0.2.1", "ann", O::kSucceeded, 0}}, fails("192.0.2.1", "ann", 4)))},
      {"an account's failures over many addresses meet the account's brake",
       then(fails("192.0.2.1", "ann", 3),
            then(fails("192.0.2.2", "ann", 3),
                 then(fails("192.0.2.3", "ann", 3), {{"192.0.2.4", "ann", O::kFailed, 0},
                                                     {"192.0.2.5", "ann", O::kFailed, 0},
                                                     {"192.0.2.6", "ann", O::kFailed, 1},
                                                     {"192.0.2.6", "bob", O::kFailed, 0}})))},
      {"an unchecked attempt counts nothing",
       then(fails("192.0.2.1", "ann", 3), {{"192.0.2.1", "ann", O::kUnchecked, 0},
                                           {"192.0.2.1", "ann", O::kFailed, 0},
                                           {"192.0.2.1", "ann", O::kFailed, 1}})},
  };
  for (const auto& c : cases) {
    MemoryLoginThrottle throttle;
    // The clock stands still for the whole case, so no wait runs out between two tries and a
    // refusal shows the full wait.
    throttle.set_now_for_testing(std::chrono::milliseconds(1000h));
    int n = 0;
    for (const Try& t : c.tries)
      EXPECT_EQ(attempt(throttle, t.address, t.user, t.outcome), t.wait)
          << c.name << ", attempt " << ++n;
  }
}

// The free failures also bound how many attempts may run at once: three on a clean record, one
// when three have failed. Beyond that the answer is kBusy and not a wait, since no time can be
// given for when a running attempt will end.
TEST(LoginThrottle, AnAttemptInFlightHoldsASlotUntilItEnds) {
  MemoryLoginThrottle throttle;
  auto now = std::chrono::milliseconds(1000h);
  throttle.set_now_for_testing(now);
  // Only begins, so an admitted attempt keeps its slot until the test calls end_attempt for the
  // same address and account.
  const auto begin = [&] { return throttle.begin_attempt("192.0.2.1", "ann").kind; };
  for (int i = 0; i < 3; ++i) EXPECT_EQ(begin(), Admission::kAdmitted) << i;
  // Three at once may all be guesses: the fourth waits for one of them.
  EXPECT_EQ(begin(), Admission::kBusy);
  throttle.end_attempt("192.0.2.1", "ann", LoginOutcome::kSucceeded);
  EXPECT_EQ(begin(), Admission::kAdmitted);
  // Ends the two attempts left from the first three and the one begun after the success. The
  // success cleared the record, so the count now stands at three, with no wait yet.
  for (int i = 0; i < 3; ++i) throttle.end_attempt("192.0.2.1", "ann", LoginOutcome::kFailed);
  // Past the free failures one at a time: each sets its wait before the next.
  EXPECT_EQ(begin(), Admission::kAdmitted);
  // The attempt just admitted could be the fourth failure, so a second one beside it is refused
  // until its outcome is known.
  EXPECT_EQ(begin(), Admission::kBusy);
  // A slot whose attempt never ends (its server stopped) is free after a while.
  throttle.set_now_for_testing(now += 2min);
  EXPECT_EQ(begin(), Admission::kAdmitted);
}

// Old records have to go without taking a recent count along. Ann's four failures are 31 minutes
// old when bob's attempt comes, the other 1100 attempts 61 minutes. That attempt is made before
// size() is read, and leaves two records for ann and two for bob.
TEST(LoginThrottle, OnlyAddressesWithoutRecentAttemptsAreDropped) {
  MemoryLoginThrottle throttle;
  auto now = std::chrono::milliseconds(1000h);
  // Steps add up: `later` counts from the previous call, not from the start.
  const auto at = [&](auto later) { throttle.set_now_for_testing(now += later); };
  at(0s);
  for (int i = 0; i < 1100; ++i)
    attempt(throttle, "10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256),
            "u" + std::to_string(i));
  at(30min);
  for (int i = 0; i < 4; ++i) attempt(throttle, "198.51.100.1", "ann");
  at(31min);  // the first 1100 are an hour old now, the last one is not
  attempt(throttle, "203.0.113.1", "bob");
  // Each address's record and its account's.
  EXPECT_EQ(throttle.size(), 4u);
  // The address kept its count: its lock-out is over, but the next one is longer.
  EXPECT_EQ(attempt(throttle, "198.51.100.1", "ann"), 0);
  // The attempt before was the fifth failure, so the wait is 2 seconds; had the record been
  // dropped, this one would have been admitted.
  EXPECT_EQ(attempt(throttle, "198.51.100.1", "ann"), 2);
}

// Zero and negative settings fall back to 20 minutes, and a huge one is capped at 366 days, which
// is 527040 minutes. The shift by 40 needs a 64-bit long.
TEST(SessionTimeOut, OneRuleForTheStoredSetting) {
  const struct {
    long stored, minutes;
  } cases[] = {{30, 30}, {1, 1}, {0, 20}, {-5, 20}, {1L << 40, 366L * 24 * 60}};
  for (const auto& c : cases) EXPECT_EQ(effective_timeout_minutes(c.stored), c.minutes) << c.stored;
}

}  // namespace
}  // namespace orvo::host
