#include "reader/recent_visits.h"

namespace orvo::reader {

namespace {

constexpr auto kWindow = std::chrono::minutes(1);

}  // namespace

bool RecentVisits::first_in_minute(const std::string& address, std::int64_t news_id,
                                   Clock::time_point now) {
  const std::lock_guard lock(mutex_);
  // Old visits go once a minute, so the map holds about one minute's visitors.
  if (now >= next_sweep_) {
    forget_older_than(now - kWindow);
    next_sweep_ = now + kWindow;
  }
  auto [at, added] = seen_.try_emplace({address, news_id}, now);
  if (added) return true;
  if (now - at->second < kWindow) return false;
  at->second = now;
  return true;
}

void RecentVisits::forget_older_than(Clock::time_point limit) {
  std::erase_if(seen_, [&](const auto& visit) { return visit.second <= limit; });
}

}  // namespace orvo::reader
