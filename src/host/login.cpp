#include "host/login.h"

#include <algorithm>

#include "base/text.h"
#include "host/session_store.h"
#include "store/database.h"
#include "store/password.h"

namespace orvo::host {

namespace {

constexpr int kFreeAttempts = 3;
constexpr long kLongestWaitSeconds = 300;
// The table is searched for forgotten addresses only once it holds this many.
constexpr size_t kForgetCheckAbove = 1024;

}  // namespace

std::string login_page(std::string_view message) {
  std::string page =
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Log in</title>\n"
      "<link href=\"Images/site.css\" rel=\"stylesheet\">\n</head>\n<body class=\"login\">\n"
      "<form method=\"post\" action=\"login\">\n<h1>News administration</h1>\n";
  if (!message.empty()) page += "<p class=\"error\">" + text::escape_html(message) + "</p>\n";
  page +=
      "<label>User name <input name=\"UserName\" autocomplete=\"username\" autofocus></label>\n"
      "<label>Password <input name=\"UserPassword\" type=\"password\" "
      "autocomplete=\"current-password\"></label>\n"
      "<button type=\"submit\">Log in</button>\n</form>\n</body>\n</html>\n";
  return page;
}

std::optional<std::string> check_login(store::ConnectionPool& pool, std::string_view name,
                                       std::string_view password) {
  if (name.empty() || password.empty()) return std::nullopt;
  std::string stored;
  {
    store::Lease db = pool.lend();
    store::Cursor user =
        db->query("SELECT UserPassword FROM UserManage WHERE UserName = ? LIMIT 1", {name});
    if (user.eof()) return std::nullopt;
    stored = user.field("UserPassword").text();
  }
  // The hash takes a while: the connection is back in the pool meanwhile.
  if (!store::verify_password(stored, password)) return std::nullopt;
  return stored;
}

long session_timeout_minutes(store::ConnectionPool& pool) {
  store::Lease db = pool.lend();
  store::Cursor config = db->query("SELECT STimeOut FROM Config LIMIT 1");
  return effective_timeout_minutes(
      config.eof() ? 0 : static_cast<long>(config.field("STimeOut").integer()));
}

long brake_attempt(BrakeRecord& r, std::chrono::milliseconds t) {
  if (t - r.last_attempt > kBrakeForgetAfter) r = BrakeRecord{};
  if (r.next_try > t) {
    const auto left = std::chrono::ceil<std::chrono::seconds>(r.next_try - t);
    return std::max<long>(1, static_cast<long>(left.count()));
  }
  ++r.attempts;
  r.last_attempt = t;
  if (r.attempts > kFreeAttempts) {
    const int doublings = std::min(r.attempts - kFreeAttempts - 1, 16);
    r.next_try = t + std::chrono::seconds(std::min(kLongestWaitSeconds, 1L << doublings));
  }
  return 0;
}

bool brake_forgotten(const BrakeRecord& r, std::chrono::milliseconds t) {
  return t - r.last_attempt > kBrakeForgetAfter && r.next_try <= t;
}

std::chrono::milliseconds MemoryLoginThrottle::now() const {
  return now_ ? *now_
              : std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now().time_since_epoch());
}

long MemoryLoginThrottle::begin_attempt(const std::string& address) {
  std::lock_guard lock(mutex_);
  const auto t = now();
  if (records_.size() > kForgetCheckAbove) forget_old(t);
  // Counted now, under the lock, so that attempts made at once cannot all
  // pass before the first of them has failed.
  return brake_attempt(records_[address], t);
}

void MemoryLoginThrottle::succeeded(const std::string& address) {
  std::lock_guard lock(mutex_);
  records_.erase(address);
}

size_t MemoryLoginThrottle::size() {
  std::lock_guard lock(mutex_);
  return records_.size();
}

void MemoryLoginThrottle::forget_old(std::chrono::milliseconds t) {
  std::erase_if(records_, [&](const auto& entry) { return brake_forgotten(entry.second, t); });
}

}  // namespace orvo::host
