/*
 * Collects latencies and outcomes by kind of request and prints them as a table followed by sample
 * errors. One mutex guards all of it, so threads can record while another reads the error total.
 * Printing sorts a copy of each list and leaves the figures unchanged.
 */
#include "soak_figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orvo::bench {

namespace {

constexpr size_t kErrorLinesKept = 5;

double percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return NAN;
  // The nearest rank, counted from 1 and then moved to an index: for 5 values, p = 0.95 gives
  // ceil(4.75) = 5, so index 4, the largest.
  const size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(sorted.size())));
  return sorted[std::min(sorted.size() - 1, rank == 0 ? 0 : rank - 1)];
}

}  // namespace

void SoakFigures::record(const std::string& kind, double ms, Outcome outcome,
                         const std::string& what) {
  std::lock_guard lock(mutex_);
  Kind& k = kinds_[kind];
  // Missing and failed requests add their time as well, so they count in the request total and the
  // percentiles.
  k.ms.push_back(ms);
  if (outcome == Outcome::kMissing) ++k.missing;
  if (outcome != Outcome::kError) return;
  ++k.errors;
  if (k.first_errors.size() < kErrorLinesKept) k.first_errors.push_back(what);
}

long SoakFigures::errors() const {
  std::lock_guard lock(mutex_);
  long n = 0;
  for (const auto& [name, k] : kinds_) n += k.errors;
  return n;
}

void SoakFigures::print(std::ostream& out, double seconds) const {
  std::lock_guard lock(mutex_);
  char line[200];
  std::snprintf(line, sizeof line, "%-10s %9s %8s %8s %8s %8s %7s %8s\n", "kind", "requests",
                "per s", "p50 ms", "p95 ms", "p99 ms", "errors", "missing");
  out << line;
  for (const auto& [name, k] : kinds_) {
    std::vector<double> sorted = k.ms;
    std::sort(sorted.begin(), sorted.end());
    std::snprintf(line, sizeof line, "%-10s %9zu %8.1f %8.1f %8.1f %8.1f %7ld %8ld\n", name.c_str(),
                  sorted.size(), static_cast<double>(sorted.size()) / seconds,
                  percentile(sorted, 0.50), percentile(sorted, 0.95), percentile(sorted, 0.99),
                  k.errors, k.missing);
    out << line;
  }
  for (const auto& [name, k] : kinds_)
    for (const std::string& what : k.first_errors)
      out << "error (" << name << "): " << what << "\n";
}

}  // namespace orvo::bench
