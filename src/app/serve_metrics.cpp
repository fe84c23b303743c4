#include "app/serve_metrics.h"

#include <set>

#include "app/serve.h"
#include "base/text.h"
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

RegenerationProgress regeneration_progress(store::Database& db) {
  RegenerationProgress progress;
  std::set<std::string> runs;
  // Slices go with their run when it closes: every row is of a run under way.
  for (store::Cursor row = db.query("SELECT RunID, NewsIDs, State FROM RegenSlice"); !row.eof();
       row.next()) {
    runs.insert(row.field(0).text());
    const std::string ids = row.field(1).text();
    const std::uint64_t articles = ids.empty() ? 0 : text::split(ids, ',').size();
    progress.total += articles;
    const std::string state = row.field(2).text();
    if (state == "done" || state == "failed") progress.done += articles;
  }
  progress.runs = runs.size();
  return progress;
}

std::function<void(host::MetricsText&)> serve_metrics(const publisher::Publisher* const& publisher,
                                                      store::ConnectionPools& pools,
                                                      std::string database) {
  return [&publisher, &pools, database = std::move(database)](host::MetricsText& out) {
    out.family("orvo_db_connections", "gauge",
               "Database connections of this server: lent to a request or thread now, or idle.");
    out.sample("orvo_db_connections", {{"state", "lent"}}, std::uint64_t{pools.lent()});
    out.sample("orvo_db_connections", {{"state", "idle"}}, std::uint64_t{pools.idle()});
    out.family("orvo_db_connections_opened_total", "counter",
               "Database connections this server has opened.");
    out.sample("orvo_db_connections_opened_total", {}, std::uint64_t{pools.opened()});
    if (publisher) {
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
    store::Lease db = pools.lend(database);
    const RegenerationProgress regen = regeneration_progress(*db);
    out.family("orvo_regeneration_runs", "gauge",
               "Regeneration runs under way that servers of this database share.");
    out.sample("orvo_regeneration_runs", {}, regen.runs);
    out.family("orvo_regeneration_articles", "gauge",
               "Articles of the regeneration runs under way: written so far, and in all.");
    out.sample("orvo_regeneration_articles", {{"state", "done"}}, regen.done);
    out.sample("orvo_regeneration_articles", {{"state", "total"}}, regen.total);
  };
}

}  // namespace orvo::app
