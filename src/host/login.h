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

// The session time-out of new sessions: `Config.STimeOut` as
// `effective_timeout_minutes` reads it.
long session_timeout_minutes(const std::filesystem::path& db_file);

// Slows down guessing: after a few attempts from one address, each further
// attempt must wait, twice as long after each new one. An attempt counts
// when it starts, so that parallel guesses meet the brake as serial ones do;
// a successful log-in clears the address. An address is forgotten only
// after an hour without attempts. Thread-safe.
class LoginThrottle {
 public:
  using Clock = std::chrono::steady_clock;

  // Counts an attempt from the address and returns 0, or, when the address
  // must still wait, counts nothing and returns the seconds left.
  long begin_attempt(const std::string& address);
  void succeeded(const std::string& address);

  // For tests: the moment "now" is; the steady clock when unset.
  void set_now_for_testing(std::optional<Clock::time_point> now) { now_ = now; }
  // For tests: the addresses the table holds.
  size_t size();

 private:
  struct Record {
    int attempts = 0;
    Clock::time_point last_attempt{};
    Clock::time_point next_try{};
  };
  Clock::time_point now() const { return now_ ? *now_ : Clock::now(); }
  void forget_old(Clock::time_point now);

  std::mutex mutex_;
  std::map<std::string, Record> records_;
  std::optional<Clock::time_point> now_;
};

}  // namespace orvo::host
