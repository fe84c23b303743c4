// Holds back event lines that repeat, so that an outage that fails every
// request the same way writes a few lines a second and not thousands.
//
// Lines of one kind are those that read the same once their numbers are
// masked (an id, a port, a time). Of each kind one line a window (a second)
// is written; those that come sooner are counted, and the last of them is
// written later with its count, "... (repeated 1,234 times)": by `due` once
// the window has passed (or the next line of any kind that comes then), or
// at `drain`. Not thread-safe: its log calls it under its lock.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvo::store {

class RepeatFilter {
 public:
  using Clock = std::chrono::steady_clock;
  explicit RepeatFilter(Clock::duration window = std::chrono::seconds(1)) : window_(window) {}

  // What to write, oldest first, when `line` comes at `now`.
  std::vector<std::string> take(std::string_view line, Clock::time_point now);
  // The counts held back whose window has passed at `now`.
  std::vector<std::string> due(Clock::time_point now);
  // The counts still held back, for a log that closes.
  std::vector<std::string> drain();
  // Whether any line is held back.
  bool holding() const { return holding_ > 0; }

 private:
  struct Kind {
    std::string last;  // the last line of the kind, written or held back
    Clock::time_point written;
    long left_out = 0;
  };
  void sweep(Clock::time_point now, std::vector<std::string>& out);

  Clock::duration window_;
  Clock::time_point next_sweep_{};
  long holding_ = 0;                             // kinds with lines left out
  std::unordered_map<std::string, Kind> kinds_;  // by masked text
};

// `line` with each run of digits as one "#".
std::string masked_numbers(std::string_view line);
// "LINE (repeated 1,234 times)".
std::string repeated_line(std::string_view line, long times);

}  // namespace orvo::store
