/*
 * Supplies serve() with the functions behind /metrics: one decides by client address who may read,
 * one writes the figures. with_run_progress hands each request the RunProgress object that
 * serve_metrics later reads, so regeneration counts pass from page runs to the metrics text
 * through that shared object. Both hold it by reference and take no lock here; its counts are read
 * as atomics.
 */
#include "app/serve_metrics.h"

#include <algorithm>

#include "app/serve.h"
#include "publisher/publisher.h"
#include "remote/address_range.h"

namespace orvo::app {

void add_metrics_options(CLI::App& serve, ServeOptions& options) {
  serve
      .add_option("--metrics-allow", options.metrics_allow,
                  "address range (CIDR) of clients that may read /metrics, e.g. 10.0.0.0/8; "
                  "repeatable (default: loopback, 127.0.0.0/8 and ::1)")
      ->allow_extra_args(false);  // one range each, so a following DIR stays DIR
}

std::function<bool(const std::string&)> metrics_access(const std::vector<std::string>& ranges) {
  remote::AllowList allowed = remote::parse_allow_list(
      ranges.empty() ? std::vector<std::string>{"127.0.0.0/8", "::1"} : ranges);
  return [allowed = std::move(allowed)](const std::string& address) {
    std::string_view text = address;
    // A dual-stack socket reports an IPv4 peer so.
    if (text.starts_with("::ffff:") && text.find('.') != std::string_view::npos)
      text.remove_prefix(7);
    const std::optional<remote::IpAddress> ip = remote::parse_address(text);
    if (!ip) return false;
    for (const remote::AddressRange& range : allowed)
      if (remote::contains(range, *ip)) return true;
    return false;
  };
}

host::PageRunner with_run_progress(host::RunProgress& progress, host::PageRunner run) {
  return [&progress, run = std::move(run)](const host::ObjectContext& objects) {
    // The context arrives const, so the pointer is set on a copy made for this request.
    host::ObjectContext with = objects;
    with.run_progress = &progress;
    run(with);
  };
}

std::function<void(host::MetricsText&)> serve_metrics(const publisher::Publisher* const& publisher,
                                                      store::ConnectionPools& pools,
                                                      const host::RunProgress& runs) {
  // `publisher` is a reference to the caller's pointer, which serve() sets only after this
  // function is made; capturing the pointer's value would keep it null for good.
  return [&publisher, &pools, &runs](host::MetricsText& out) {
    out.family("orvo_db_connections", "gauge",
               "Database connections of this server: lent to a request or thread now, or idle.");
    out.sample("orvo_db_connections", {{"state", "lent"}}, std::uint64_t{pools.lent()});
    out.sample("orvo_db_connections", {{"state", "idle"}}, std::uint64_t{pools.idle()});
    out.family("orvo_db_connections_opened_total", "counter",
               "Database connections this server has opened.");
    out.sample("orvo_db_connections_opened_total", {}, std::uint64_t{pools.opened()});
    // Until the publisher runs, its three families are left out, not shown as 0.
    if (publisher) {
      // One call, so that length and age come from the same reading.
      const store::publish_queue::Stats queue = publisher->stats();
      out.family("orvo_publish_queue_length", "gauge",
                 "Pages waiting to be written in the background, or being written.");
      out.sample("orvo_publish_queue_length", {}, static_cast<std::uint64_t>(queue.length));
      out.family("orvo_publish_queue_oldest_age_seconds", "gauge",
                 "Age of the oldest change the publish queue still waits to write; 0 when empty.");
      out.sample("orvo_publish_queue_oldest_age_seconds", {},
                 static_cast<double>(queue.oldest_age_ms) / 1000.0);
      out.family("orvo_pages_written_total", "counter",
                 "Pages this server's publisher has written (or found gone) since it started.");
      out.sample("orvo_pages_written_total", {}, std::uint64_t{publisher->pages_done()});
    }
    // Read one by one while runs go on: a figure may be a step ahead of another.
    const auto figure = [](const std::atomic<std::int64_t>& n) {
      // Without the floor at 0, a count of -1 would become 18446744073709551615 in the unsigned
      // cast.
      return static_cast<std::uint64_t>(std::max<std::int64_t>(0, n.load()));
    };
    out.family("orvo_regeneration_runs", "gauge", "Regeneration runs this server is running.");
    out.sample("orvo_regeneration_runs", {}, figure(runs.runs));
    out.family(
        "orvo_regeneration_articles", "gauge",
        "Articles of this server's regeneration runs under way: written so far, and in all.");
    out.sample("orvo_regeneration_articles", {{"state", "done"}}, figure(runs.done));
    out.sample("orvo_regeneration_articles", {{"state", "total"}}, figure(runs.total));
  };
}

}  // namespace orvo::app
