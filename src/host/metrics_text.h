// The Prometheus text exposition format (version 0.0.4), written by hand:
// a family is its `# HELP` and `# TYPE` lines, then one line per sample,
// `name{label="value",...} number`. Label values are escaped (backslash,
// double quote, newline); names must already be valid metric names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvo::host {

using MetricLabels = std::vector<std::pair<std::string_view, std::string>>;

class MetricsText {
 public:
  static constexpr const char* kContentType = "text/plain; version=0.0.4; charset=utf-8";

  // `type`: "counter", "gauge" or "histogram".
  void family(std::string_view name, std::string_view type, std::string_view help);
  void sample(std::string_view name, const MetricLabels& labels, double value);
  void sample(std::string_view name, const MetricLabels& labels, std::uint64_t value);

  const std::string& text() const { return text_; }

 private:
  void head(std::string_view name, const MetricLabels& labels);
  std::string text_;
};

// A sample's value as the format writes it ("0.25", "+Inf").
std::string number_text(double value);

// A label value as the format quotes it.
std::string escaped_label_value(std::string_view value);

}  // namespace orvo::host
