// The progress of the regeneration runs under way on this server, for its
// figures: runs, and their articles written and in all. Runs add to it as
// they go and take their share back when they end. Thread-safe, lock-free.
#pragma once

#include <atomic>
#include <cstdint>

namespace orvo::host {

struct RunProgress {
  std::atomic<std::int64_t> runs{0}, done{0}, total{0};
};

}  // namespace orvo::host
