#include "host/login.h"

#include <algorithm>

#include "base/text.h"
#include "store/database.h"
#include "store/password.h"

namespace orvo::host {

namespace {

constexpr int kFreeFailures = 3;
constexpr long kLongestWaitSeconds = 300;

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

std::optional<std::string> check_login(const std::filesystem::path& db_file, std::string_view name,
                                       std::string_view password) {
  if (name.empty() || password.empty()) return std::nullopt;
  store::Database db = store::Database::open(db_file);
  store::Cursor user =
      db.query("SELECT UserPassword FROM UserManage WHERE UserName = ? LIMIT 1", {name});
  if (user.eof()) return std::nullopt;
  std::string stored = user.field("UserPassword").text();
  if (!store::verify_password(stored, password)) return std::nullopt;
  return stored;
}

long session_timeout_minutes(const std::filesystem::path& db_file) {
  store::Database db = store::Database::open(db_file);
  store::Cursor config = db.query("SELECT STimeOut FROM Config LIMIT 1");
  const long minutes = config.eof() ? 0 : static_cast<long>(config.field("STimeOut").integer());
  return minutes > 0 ? minutes : 20;
}

long LoginThrottle::wait_seconds(const std::string& address) {
  std::lock_guard lock(mutex_);
  const auto it = records_.find(address);
  if (it == records_.end()) return 0;
  const auto left = std::chrono::ceil<std::chrono::seconds>(it->second.next_try - Clock::now());
  return std::max<long>(0, static_cast<long>(left.count()));
}

void LoginThrottle::failed(const std::string& address) {
  std::lock_guard lock(mutex_);
  Record& r = records_[address];
  ++r.failures;
  if (r.failures > kFreeFailures) {
    const int doublings = std::min(r.failures - kFreeFailures - 1, 16);
    const long wait = std::min(kLongestWaitSeconds, 1L << doublings);
    r.next_try = Clock::now() + std::chrono::seconds(wait);
  }
}

void LoginThrottle::succeeded(const std::string& address) {
  std::lock_guard lock(mutex_);
  records_.erase(address);
}

}  // namespace orvo::host
