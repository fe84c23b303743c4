// `GET /healthz`: whether the database answers a trivial query within a
// short time. The query runs on a thread of its own, so a database that
// hangs (a connect that no one refuses) costs the asker the time-out only;
// checks asked for while one is under way wait for that one instead of
// starting another. Thread-safe.
#pragma once

#include <chrono>
#include <future>
#include <mutex>
#include <string>

#include "store/connection_pool.h"

namespace orvo::host {

class HealthCheck {
 public:
  // `pools` must outlive the check.
  HealthCheck(store::ConnectionPools& pools, std::string database,
              std::chrono::milliseconds timeout = std::chrono::seconds(2))
      : pools_(pools), database_(std::move(database)), timeout_(timeout) {}

  // "" when the database answered in time, else what failed.
  std::string problem();

 private:
  store::ConnectionPools& pools_;
  const std::string database_;
  const std::chrono::milliseconds timeout_;
  std::mutex mutex_;
  std::shared_future<std::string> running_;  // the check under way, or the last one
};

}  // namespace orvo::host
