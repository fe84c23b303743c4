// The login brake kept in the database (table `LoginBrakeRecord`), so that
// it holds across every server sharing it: guesses spread over servers meet
// one brake. Thread-safe; each step is one transaction.
#pragma once

#include <chrono>
#include <optional>

#include "host/login.h"
#include "store/connection_pool.h"

namespace orvo::host {

class SharedLoginThrottle final : public LoginThrottle {
 public:
  // `pool` must outlive the brake.
  explicit SharedLoginThrottle(store::ConnectionPool& pool) : pool_(pool) {}

  Admission begin_attempt(const std::string& address, const std::string& user) override;
  void end_attempt(const std::string& address, const std::string& user,
                   LoginOutcome outcome) override;

  // For tests: "now" since 1970; the database's clock when unset, since the
  // servers' own clocks may disagree.
  void set_now_for_testing(std::optional<std::chrono::milliseconds> now) { now_ = now; }

 private:
  std::chrono::milliseconds now(store::Database& db) const;

  store::ConnectionPool& pool_;
  std::optional<std::chrono::milliseconds> now_;
};

}  // namespace orvo::host
