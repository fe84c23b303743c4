// What `orvopro serve` adds to the host's /metrics: who may read them
// (`--metrics-allow`, address ranges in CIDR form) and the figures of what
// runs beside the host: the publish queue, the pages the publisher wrote,
// the progress of this server's regeneration runs and the database pools.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>
#include <vector>

#include "host/http_host.h"
#include "host/metrics_text.h"
#include "host/run_progress.h"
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

// The families of the publisher (null: none yet; each call reads its queue
// from the database), the pools and the regeneration runs this server
// started. All must outlive the function.
std::function<void(host::MetricsText&)> serve_metrics(const publisher::Publisher* const& publisher,
                                                      store::ConnectionPools& pools,
                                                      const host::RunProgress& runs);

// `run`, with the server's count of regeneration runs (which must outlive
// the runner) handed to every request.
host::PageRunner with_run_progress(host::RunProgress& progress, host::PageRunner run);

}  // namespace orvo::app
