// A reader of the Prometheus text exposition format, strict enough for the
// tests: every line is a `# HELP`, a `# TYPE` of a known type, or a sample
// `name{label="value",...} number` of a family whose TYPE came first.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace orvo::testing {

struct MetricsLines {
  // "name{a=\"x\",b=\"y\"}" (labels as written) -> value.
  std::map<std::string, double> samples;
  std::map<std::string, std::string> types;  // family -> its TYPE
  std::string error;                         // the first line that is not of the format, and why

  double value(const std::string& series) const {
    const auto found = samples.find(series);
    return found == samples.end() ? -1 : found->second;
  }
};

MetricsLines parse_metrics(const std::string& text);

}  // namespace orvo::testing
