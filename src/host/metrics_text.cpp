/*
 * Builds up metrics text in one string, `text_`, which each call only appends to, so output order
 * is call order: `family` comes before its samples. Both `sample` overloads let `head` write the
 * name and labels, then add the value and the line end.
 */
#include "host/metrics_text.h"

#include <charconv>
#include <cmath>

namespace orvo::host {

std::string escaped_label_value(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (const char c : value) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '"')
      out += "\\\"";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

std::string number_text(double value) {
  // These go first because `to_chars` would spell them "nan" and "inf", without the capitals or
  // the plus sign.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  // The shortest form that reads back as the same double: 0.1, not 0.10000000000000001.
  char number[64];
  // The shortest form of a double takes at most 24 characters, so the buffer cannot run out.
  const auto end = std::to_chars(number, number + sizeof number, value).ptr;
  return std::string(number, end);
}

void MetricsText::family(std::string_view name, std::string_view type, std::string_view help) {
  // HELP escapes backslash and newline only.
  std::string h;
  // Double quotes stay as they are here, unlike in label values.
  for (const char c : help)
    h += c == '\n' ? std::string("\\n") : c == '\\' ? "\\\\" : std::string(1, c);
  text_.append("# HELP ").append(name).append(" ").append(h).append("\n");
  text_.append("# TYPE ").append(name).append(" ").append(type).append("\n");
}

void MetricsText::head(std::string_view name, const MetricLabels& labels) {
  text_.append(name);
  if (labels.empty()) return;
  text_ += '{';
  for (size_t i = 0; i < labels.size(); ++i) {
    if (i) text_ += ',';
    text_.append(labels[i].first).append("=\"").append(escaped_label_value(labels[i].second));
    text_ += '"';
  }
  text_ += '}';
}

void MetricsText::sample(std::string_view name, const MetricLabels& labels, double value) {
  head(name, labels);
  text_ += ' ';
  text_.append(number_text(value)).append("\n");
}

// Counts stay exact: 9007199254740993 would become ...992 as a double.
void MetricsText::sample(std::string_view name, const MetricLabels& labels, std::uint64_t value) {
  head(name, labels);
  text_.append(" ").append(std::to_string(value)).append("\n");
}

}  // namespace orvo::host
