/*
 * Keeps counts of answered requests and refused log-ins and turns them into three metric families.
 * The counting methods use an enum value directly as an array index, and `write` walks the same
 * arrays to label the samples. It takes no snapshot, so a request counted meanwhile may show in
 * one family and not yet in another.
 */
#include "host/host_metrics.h"

#include <algorithm>
#include <string>

namespace orvo::host {

std::string_view route_name(Route route) {
  // Entries stand in the order of `Route`. A new route needs its name at the same position and a
  // larger `kRouteCount`; a forgotten name would compile and come out empty.
  static constexpr std::array<std::string_view, kRouteCount> kNames{
      "page",   "login_form", "login",   "logout",  "console",
      "script", "static",     "metrics", "healthz", "other"};
  return kNames[static_cast<size_t>(route)];
}

void HostMetrics::count_request(Route route, int status, std::chrono::nanoseconds took) {
  RouteCounts& counts = routes_[static_cast<size_t>(route)];
  const bool known = status >= kFirstStatus && status < kFirstStatus + kStatuses;
  // Status 404 lands in slot 304; 0 or 600 lands in the extra last slot, 500.
  counts.by_status[known ? status - kFirstStatus : kStatuses].fetch_add(1,
                                                                        std::memory_order_relaxed);
  const double seconds = std::chrono::duration<double>(took).count();
  // Finds the first bound not below the time, so a time equal to a bound belongs to it. 30 ms
  // gives index 5 (0.05); anything over 10 s gives 13, the +Inf slot.
  const size_t bucket =
      std::lower_bound(kBuckets.begin(), kBuckets.end(), seconds) - kBuckets.begin();
  counts.by_bucket[bucket].fetch_add(1, std::memory_order_relaxed);
  // A negative time adds nothing: cast to unsigned it would wrap and lower the sum.
  counts.nanoseconds.fetch_add(static_cast<std::uint64_t>(std::max<std::int64_t>(0, took.count())),
                               std::memory_order_relaxed);
}

void HostMetrics::count_login_refusal(LoginRefusal why) {
  login_refusals_[static_cast<size_t>(why)].fetch_add(1, std::memory_order_relaxed);
}

void HostMetrics::write(MetricsText& out) const {
  out.family("orvo_http_requests_total", "counter", "Requests answered, by route and status.");
  for (size_t r = 0; r < kRouteCount; ++r) {
    const std::string route(route_name(static_cast<Route>(r)));
    for (int s = 0; s <= kStatuses; ++s) {
      const std::uint64_t n = routes_[r].by_status[s].load(std::memory_order_relaxed);
      // Only the statuses seen: 500 empty series per route would drown the rest.
      if (n == 0) continue;
      const int status = s == kStatuses ? 0 : kFirstStatus + s;
      out.sample("orvo_http_requests_total", {{"route", route}, {"status", std::to_string(status)}},
                 n);
    }
  }
  out.family("orvo_http_request_duration_seconds", "histogram",
             "Time from a request's head to its answer's last byte, by route.");
  for (size_t r = 0; r < kRouteCount; ++r) {
    const std::string route(route_name(static_cast<Route>(r)));
    std::uint64_t cumulative = 0;
    for (size_t b = 0; b <= kBuckets.size(); ++b) {
      // Slots hold separate counts, but `le` buckets include all shorter times: slots 2, 3, 0 are
      // written as 2, 5, 5.
      cumulative += routes_[r].by_bucket[b].load(std::memory_order_relaxed);
      const std::string le = b < kBuckets.size() ? number_text(kBuckets[b]) : "+Inf";
      out.sample("orvo_http_request_duration_seconds_bucket", {{"route", route}, {"le", le}},
                 cumulative);
    }
    // The count is the +Inf bucket, so the two always agree.
    out.sample("orvo_http_request_duration_seconds_sum", {{"route", route}},
               static_cast<double>(routes_[r].nanoseconds.load(std::memory_order_relaxed)) / 1e9);
    out.sample("orvo_http_request_duration_seconds_count", {{"route", route}}, cumulative);
  }
  out.family("orvo_login_refusals_total", "counter",
             "Log-ins refused: a wrong name or password, or the brake after too many.");
  // Indices 0 and 1 follow the order of `LoginRefusal`; a new reason needs a larger array and its
  // own sample here.
  out.sample("orvo_login_refusals_total", {{"reason", "wrong_password"}},
             login_refusals_[0].load(std::memory_order_relaxed));
  out.sample("orvo_login_refusals_total", {{"reason", "throttled"}},
             login_refusals_[1].load(std::memory_order_relaxed));
}

}  // namespace orvo::host
