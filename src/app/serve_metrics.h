// What `orvopro serve` adds to the host's /metrics: who may read them
// (`--metrics-allow`, address ranges in CIDR form) and the figures of what
// runs beside the host: the publish queue, the pages the publisher wrote,
// the progress of regeneration runs and the database pools.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>
#include <vector>

#include "host/metrics_text.h"
#include "store/connection_pool.h"

namespace orvo::publisher {
class Publisher;
}

namespace orvo::app {

struct ServeOptions;

// Adds `--metrics-allow` to the serve command.
void add_metrics_options(CLI::App& serve, ServeOptions& options);

// Whether a client address is in one of `ranges` ("10.0.0.0/8", "::1");
// none given: loopback (127.0.0.0/8 and ::1). Throws a Failure naming the
// first item that is not a range. An IPv4 address written as IPv6
// ("::ffff:127.0.0.1") counts as the IPv4 one.
std::function<bool(const std::string&)> metrics_access(const std::vector<std::string>& ranges);

// The families of the publisher (null: none yet), the pools and the
// regeneration runs of `database`. Each call reads the queue and the runs
// from the database.
std::function<void(host::MetricsText&)> serve_metrics(const publisher::Publisher* const& publisher,
                                                      store::ConnectionPools& pools,
                                                      std::string database);

// The articles of the regeneration runs under way (split among servers):
// done and in all, and the number of runs.
struct RegenerationProgress {
  std::uint64_t runs = 0, done = 0, total = 0;
};
RegenerationProgress regeneration_progress(store::Database& db);

}  // namespace orvo::app
