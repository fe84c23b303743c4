// Which address saw which article in the last minute, so that a click is
// counted once per address and article a minute when the site asks for it.
// Kept in memory by the running server; thread-safe.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace orvo::reader {

class RecentVisits {
 public:
  using Clock = std::chrono::steady_clock;

  // True when `address` has not seen `news_id` within the last minute before
  // `now`; the visit is then remembered.
  bool first_in_minute(const std::string& address, std::int64_t news_id, Clock::time_point now);

 private:
  void forget_older_than(Clock::time_point limit);

  std::mutex mutex_;
  std::map<std::pair<std::string, std::int64_t>, Clock::time_point> seen_;
  Clock::time_point next_sweep_{};
};

}  // namespace orvo::reader
