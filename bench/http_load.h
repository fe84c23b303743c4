// Load on one static page: many connections, each kept alive and sending
// its next GET as soon as the answer is in. Through wrk when it is
// installed, else through a small client of our own; both report requests
// per second and latency percentiles.
#pragma once

#include <optional>
#include <string>

namespace orvo::bench {

struct LoadResult {
  double requests_per_second = 0;
  double p50_ms = 0, p99_ms = 0;
  long failures = 0;  // answers other than 2xx/3xx, and socket errors
  std::string tool;
};

struct LoadSpec {
  int port = 0;
  std::string path;  // "/sports/20261130/233000.htm"
  int connections = 32;
  int seconds = 5;
};

// wrk with 4 threads; nullopt when wrk is not installed.
std::optional<LoadResult> load_with_wrk(const LoadSpec& spec);
// One thread per connection, each timing its own requests.
LoadResult load_with_own_client(const LoadSpec& spec);

LoadResult load(const LoadSpec& spec);

}  // namespace orvo::bench
