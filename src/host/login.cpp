/*
 * Builds the login form, checks a name and password against the stored hash, and slows down
 * repeated guesses. Each attempt is bracketed by begin_attempt and end_attempt, which must get the
 * same address and user. Both work on two records, one for the user at that address and one for
 * the user at every address, and the stricter one decides. The brake functions take the time as an
 * argument and hold no state; MemoryLoginThrottle keeps the records in a map under its mutex.
 */
#include "host/login.h"

#include <algorithm>

#include "base/text.h"
#include "host/session_store.h"
#include "store/database.h"
#include "store/password.h"
#include "store/settings.h"
#include "store/users.h"

namespace orvo::host {

namespace {

// The third failure still costs nothing; the fourth sets the first wait.
constexpr int kFreeFailuresPerAddress = 3;
// Guesses at one account spread over many addresses.
constexpr int kFreeFailuresPerAccount = 10;
constexpr long kLongestWaitSeconds = 300;
// The table is searched for forgotten records only once it holds this many.
constexpr size_t kForgetCheckAbove = 1024;

}  // namespace

std::string login_page(std::string_view message) {
  std::string page =
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Log in</title>\n"
      "<link href=\"Images/site.css\" rel=\"stylesheet\">\n</head>\n<body class=\"login\">\n"
      "<form method=\"post\" action=\"login\">\n<h1>News administration</h1>\n";
  // Escaped, so that markup in the message shows as text.
  if (!message.empty()) page += "<p class=\"error\">" + text::escape_html(message) + "</p>\n";
  page +=
      "<label>User name <input name=\"UserName\" autocomplete=\"username\" autofocus></label>\n"
      "<label>Password <input name=\"UserPassword\" type=\"password\" "
      "autocomplete=\"current-password\"></label>\n"
      "<button type=\"submit\">Log in</button>\n</form>\n</body>\n</html>\n";
  return page;
}

// Returns the stored hash on success. An empty input, an unknown name and a wrong password all
// give nullopt, so the caller cannot tell them apart.
std::optional<std::string> check_login(store::ConnectionPool& pool, std::string_view name,
                                       std::string_view password) {
  if (name.empty() || password.empty()) return std::nullopt;
  std::string stored;
  {
    store::Lease db = pool.lend();
    store::Cursor user = store::users::password_of(*db, name);
    if (user.eof()) return std::nullopt;
    stored = user.field("UserPassword").text();
  }
  // The hash takes a while: the connection is back in the pool meanwhile.
  if (!store::verify_password(stored, password)) return std::nullopt;
  return stored;
}

long session_timeout_minutes(store::ConnectionPool& pool) {
  store::Lease db = pool.lend();
  store::Cursor config = store::settings::session_timeout(*db);
  // A missing settings row counts as 0.
  return effective_timeout_minutes(
      config.eof() ? 0 : static_cast<long>(config.field("STimeOut").integer()));
}

namespace {

using std::chrono::milliseconds;

// What a record that is not forgotten says, with `free` failures free.
Admission verdict(const BrakeRecord& r, int free, milliseconds t) {
  if (r.next_try > t) {
    // Rounded up, so that a client which waits as told is not early: 1.2 s left gives 2.
    const auto left = std::chrono::ceil<std::chrono::seconds>(r.next_try - t);
    return {Admission::kWait, std::max<long>(1, static_cast<long>(left.count()))};
  }
  // The attempts in flight may all fail: past the free failures, one at a
  // time, so that each failure sets its wait before the next attempt.
  if (r.in_flight > 0 && r.failures + r.in_flight >= free) return {Admission::kBusy, 0};
  // With 3 free, two in flight and no failures pass (2 < 3), while two failures and one in flight
  // are busy (3 >= 3).
  return {};
}

// Runs before a verdict, so that old failures, or attempts that never reported their end, stop
// counting.
void refresh(BrakeRecord& r, milliseconds t) {
  if (t - r.last_attempt > kBrakeForgetAfter)
    r = BrakeRecord{};
  else if (r.in_flight > 0 && t - r.last_attempt > kAttemptLostAfter)
    r.in_flight = 0;
}

void end(BrakeRecord& r, int free, LoginOutcome outcome, milliseconds t) {
  // Held at 0, since refresh may already have dropped this attempt as lost.
  r.in_flight = std::max(0, r.in_flight - 1);
  r.last_attempt = t;
  if (outcome == LoginOutcome::kSucceeded) {
    r.failures = 0;
    r.next_try = {};
  } else if (outcome == LoginOutcome::kFailed && ++r.failures > free) {
    // With 3 free, failure 4 waits 1 s, failure 5 waits 2 s and failure 12 waits 256 s; from 13 on
    // the cap of 300 holds. The limit of 16 keeps the shift in range however many failures add up.
    const int doublings = std::min(r.failures - free - 1, 16);
    r.next_try = t + std::chrono::seconds(std::min(kLongestWaitSeconds, 1L << doublings));
  }
}

}  // namespace

// Counts the attempt in both records or in neither. A refused attempt leaves `last_attempt` alone,
// so trying during a wait does not lengthen it.
Admission brake_begin(BrakeRecords& r, milliseconds t) {
  refresh(r.address, t);
  refresh(r.account, t);
  const Admission by_address = verdict(r.address, kFreeFailuresPerAddress, t);
  const Admission by_account = verdict(r.account, kFreeFailuresPerAccount, t);
  if (by_address.kind == Admission::kWait || by_account.kind == Admission::kWait)
    return {Admission::kWait, std::max(by_address.wait_seconds, by_account.wait_seconds)};
  if (by_address.kind == Admission::kBusy || by_account.kind == Admission::kBusy)
    return {Admission::kBusy, 0};
  for (BrakeRecord* record : {&r.address, &r.account}) {
    ++record->in_flight;
    record->last_attempt = t;
  }
  return {};
}

// A success clears the account's record too, and with it failures from other addresses.
void brake_end(BrakeRecords& r, LoginOutcome outcome, milliseconds t) {
  end(r.address, kFreeFailuresPerAddress, outcome, t);
  end(r.account, kFreeFailuresPerAccount, outcome, t);
}

// A running wait or a live attempt keeps a record; failures keep it until kBrakeForgetAfter has
// passed since the last attempt.
bool brake_forgotten(const BrakeRecord& r, milliseconds t) {
  const bool idle = r.in_flight == 0 || t - r.last_attempt > kAttemptLostAfter;
  return idle && r.next_try <= t && (r.failures == 0 || t - r.last_attempt > kBrakeForgetAfter);
}

// Names that agree up to the cut share their records.
std::string brake_user(std::string_view name) {
  return std::string(name.substr(0, kLongestBrakeUser));
}

milliseconds MemoryLoginThrottle::now() const {
  return now_ ? *now_
              : std::chrono::duration_cast<milliseconds>(
                    std::chrono::steady_clock::now().time_since_epoch());
}

Admission MemoryLoginThrottle::begin_attempt(const std::string& address, const std::string& user) {
  std::lock_guard lock(mutex_);
  const auto t = now();
  if (records_.size() > kForgetCheckAbove) forget_old(t);
  const Key mine{address, user}, account{kEveryAddress, user};
  // An unknown key gets a blank record here; `store` erases it again if nothing in it needs
  // keeping.
  BrakeRecords r{records_[mine], records_[account]};
  // Decided and counted under the lock, so that attempts made at once cannot
  // all pass before the first of them has failed.
  const Admission admission = brake_begin(r, t);
  store(mine, r.address, t);
  store(account, r.account, t);
  return admission;
}

void MemoryLoginThrottle::end_attempt(const std::string& address, const std::string& user,
                                      LoginOutcome outcome) {
  std::lock_guard lock(mutex_);
  const auto t = now();
  const Key mine{address, user}, account{kEveryAddress, user};
  BrakeRecords r{records_[mine], records_[account]};
  brake_end(r, outcome, t);
  store(mine, r.address, t);
  store(account, r.account, t);
}

void MemoryLoginThrottle::store(const Key& key, const BrakeRecord& r, milliseconds t) {
  if (brake_forgotten(r, t))
    records_.erase(key);
  else
    records_[key] = r;
}

size_t MemoryLoginThrottle::size() {
  std::lock_guard lock(mutex_);
  return records_.size();
}

// The caller holds the mutex.
void MemoryLoginThrottle::forget_old(milliseconds t) {
  std::erase_if(records_, [&](const auto& entry) { return brake_forgotten(entry.second, t); });
}

}  // namespace orvo::host
