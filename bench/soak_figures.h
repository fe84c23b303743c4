// The soak's figures: per kind of request, the latencies of its answers and
// what went wrong. Thread-safe: every worker of the soak records into one.
#pragma once

#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace orvo::bench {

enum class Outcome {
  kOk,
  kMissing,  // 404 of a page that a delete or move took away, or of a script not installed
  kError,    // no answer, a 5xx, an error line, a torn page
};

class SoakFigures {
 public:
  // `what`: for an error, the line that shows it (kept for the first few of each kind).
  void record(const std::string& kind, double ms, Outcome outcome, const std::string& what = "");
  long errors() const;
  // The table: count, per second over `seconds`, p50/p95/p99 ms, errors, missing;
  // then the error lines.
  void print(std::ostream& out, double seconds) const;

 private:
  struct Kind {
    std::vector<double> ms;
    long errors = 0, missing = 0;
    std::vector<std::string> first_errors;
  };
  mutable std::mutex mutex_;
  std::map<std::string, Kind> kinds_;
};

}  // namespace orvo::bench
