// The site's login page, served by the HTTP host at /admin/index.htm, and
// the brake on repeated failed logins.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "store/connection_pool.h"

namespace orvo::host {

// The login form; `message` (plain text, escaped here) shows above it when not empty.
std::string login_page(std::string_view message);

// The stored credential of `name` when `password` is right, else nullopt.
// Looks it up on a connection of `db`; throws when it cannot.
std::optional<std::string> check_login(store::ConnectionPool& db, std::string_view name,
                                       std::string_view password);

// The session time-out of new sessions: `Config.STimeOut` as
// `effective_timeout_minutes` reads it.
long session_timeout_minutes(store::ConnectionPool& db);

// Slows down guessing: after a few attempts from one address, each further
// attempt must wait, twice as long after each new one. An attempt counts
// when it starts, so that parallel guesses meet the brake as serial ones do;
// a successful log-in clears the address. An address is forgotten only
// after an hour without attempts. Thread-safe.
class LoginThrottle {
 public:
  virtual ~LoginThrottle() = default;

  // Counts an attempt from the address and returns 0, or, when the address
  // must still wait, counts nothing and returns the seconds left.
  virtual long begin_attempt(const std::string& address) = 0;
  virtual void succeeded(const std::string& address) = 0;
};

// An address that tried nothing for this long starts afresh.
inline constexpr std::chrono::hours kBrakeForgetAfter{1};

// What the brake knows of one address; times from any fixed start.
struct BrakeRecord {
  int attempts = 0;
  std::chrono::milliseconds last_attempt{};
  std::chrono::milliseconds next_try{};
};

// The brake's rule, for both stores: counts an attempt at `now` in `r` and
// returns 0, or leaves `r` and returns the seconds still to wait.
long brake_attempt(BrakeRecord& r, std::chrono::milliseconds now);
// Whether the record may be dropped at `now`: it would start afresh anyway.
bool brake_forgotten(const BrakeRecord& r, std::chrono::milliseconds now);

// The brake of one server, in its memory.
class MemoryLoginThrottle final : public LoginThrottle {
 public:
  long begin_attempt(const std::string& address) override;
  void succeeded(const std::string& address) override;

  // For tests: the moment "now" is; the steady clock when unset.
  void set_now_for_testing(std::optional<std::chrono::milliseconds> now) { now_ = now; }
  // For tests: the addresses the table holds.
  size_t size();

 private:
  std::chrono::milliseconds now() const;
  void forget_old(std::chrono::milliseconds now);

  std::mutex mutex_;
  std::map<std::string, BrakeRecord> records_;
  std::optional<std::chrono::milliseconds> now_;
};

}  // namespace orvo::host
