// The host's own figures for `GET /metrics`: requests by route and status,
// their latency, and refused log-ins. Counting is a few relaxed atomic adds
// per request, no lock and no allocation, so every request may be counted
// from any thread; `write` reads them all into the exposition text.
//
// A route is one of a fixed set of names, never the request's path: a
// monitoring system must see a bounded number of series whatever clients
// ask for. A status outside 100..599 counts as 0.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string_view>

#include "host/metrics_text.h"

namespace orvo::host {

enum class Route : std::uint8_t {
  kPage,       // the administration page
  kLoginForm,  // the log-in form
  kLogin,      // the log-in itself
  kLogout,
  kConsole,  // the site's pages below /admin/
  kScript,   // the public site's scripts (search, reviews, counters)
  kStatic,   // files of the site folder
  kMetrics,
  kHealth,
  kOther,  // refused before any of the above (a bad method, say)
};
inline constexpr size_t kRouteCount = 10;
std::string_view route_name(Route route);

enum class LoginRefusal : std::uint8_t { kWrongPassword, kThrottled };

class HostMetrics {
 public:
  // Upper bounds of the latency buckets, in seconds; +Inf follows.
  static constexpr std::array<double, 13> kBuckets{0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1,
                                                   0.25,  0.5,    1,     2.5,  5,     10};

  void count_request(Route route, int status, std::chrono::nanoseconds took);
  void count_login_refusal(LoginRefusal why);

  // Appends the host's families.
  void write(MetricsText& out) const;

 private:
  static constexpr int kFirstStatus = 100, kStatuses = 500;  // 100..599, then "0"
  struct RouteCounts {
    std::array<std::atomic<std::uint64_t>, kStatuses + 1> by_status{};
    std::array<std::atomic<std::uint64_t>, kBuckets.size() + 1> by_bucket{};
    std::atomic<std::uint64_t> nanoseconds{0};
  };
  std::array<RouteCounts, kRouteCount> routes_{};
  std::array<std::atomic<std::uint64_t>, 2> login_refusals_{};
};

}  // namespace orvo::host
