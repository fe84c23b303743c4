// The site's login page, served by the HTTP host at /admin/index.htm, and
// the brake on repeated failed logins.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace orvo::host {

// The login form; `message` (plain text, escaped here) shows above it when not empty.
std::string login_page(std::string_view message);

// The stored credential of `name` when `password` is right, else nullopt.
// Opens the database file for the look-up; throws when it cannot.
std::optional<std::string> check_login(const std::filesystem::path& db_file, std::string_view name,
                                       std::string_view password);

// The session time-out setting (`Config.STimeOut`), 20 minutes when unset.
long session_timeout_minutes(const std::filesystem::path& db_file);

// Slows down guessing: after a few failures from one address, each further
// attempt must wait, twice as long after each new failure. Thread-safe.
class LoginThrottle {
 public:
  using Clock = std::chrono::steady_clock;

  // Seconds the address must still wait before it may try again; 0 when it may now.
  long wait_seconds(const std::string& address);
  void failed(const std::string& address);
  void succeeded(const std::string& address);

 private:
  struct Record {
    int failures = 0;
    Clock::time_point next_try{};
  };
  std::mutex mutex_;
  std::map<std::string, Record> records_;
};

}  // namespace orvo::host
