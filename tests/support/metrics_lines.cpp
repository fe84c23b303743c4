/*
 * Reads metrics text in one pass and sorts each line by its start into help, type or sample,
 * matching it whole against a pattern. The types gathered so far decide whether a later sample is
 * accepted, so the order of lines matters. Reading stops at the first bad line: the result then
 * carries the error along with whatever was read before it.
 */
#include "support/metrics_lines.h"

#include <re2/re2.h>

#include <cstdlib>
#include <sstream>

namespace orvo::testing {

namespace {

std::optional<double> number_of(const std::string& text) {
  // The product overflows a double and so gives infinity.
  if (text == "+Inf") return 1e308 * 10;
  if (text == "-Inf") return -1e308 * 10;
  if (text == "NaN") return 0.0 / 0.0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // strtod leaves `end` at the first character it did not take, so "12x" is refused. Empty text
  // leaves it at the terminator and needs its own test.
  if (text.empty() || *end != '\0') return std::nullopt;
  return v;
}

// The family a sample belongs to: a histogram's series carry a suffix.
std::string family_of(const std::string& name, const std::map<std::string, std::string>& types) {
  // The full name goes first: a counter declared as "jobs_count" is its own family and is not cut
  // to "jobs".
  if (types.count(name)) return name;
  for (const char* suffix : {"_bucket", "_sum", "_count"}) {
    const std::string s(suffix);
    // The strict comparison keeps a name that is nothing but a suffix from giving an empty family.
    if (name.size() > s.size() && name.ends_with(s)) {
      const std::string base = name.substr(0, name.size() - s.size());
      if (types.count(base) && types.at(base) == "histogram") return base;
    }
  }
  return "";
}

}  // namespace

MetricsLines parse_metrics(const std::string& text) {
  static const RE2 kHelp(R"(# HELP [a-zA-Z_:][a-zA-Z0-9_:]* .*)");
  static const RE2 kType(
      R"(# TYPE ([a-zA-Z_:][a-zA-Z0-9_:]*) (counter|gauge|histogram|summary|untyped))");
  static const RE2 kSample(
      R"(([a-zA-Z_:][a-zA-Z0-9_:]*)(\{(?:[a-zA-Z_][a-zA-Z0-9_]*="(?:[^"\\\n]|\\[\\"n])*",?)*\})? (\S+))");
  MetricsLines out;
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    // Callers write `return fail(...), out`: the comma operator records the error first, then
    // returns the result.
    const auto fail = [&](const std::string& why) {
      out.error = "line " + std::to_string(number) + " (" + line + "): " + why;
    };
    if (line.starts_with("# HELP")) {
      if (!RE2::FullMatch(line, kHelp)) return fail("a malformed HELP"), out;
      continue;
    }
    if (line.starts_with("# TYPE")) {
      std::string family, type;
      if (!RE2::FullMatch(line, kType, &family, &type)) return fail("a malformed TYPE"), out;
      if (out.types.count(family)) return fail("a second TYPE of the family"), out;
      out.types[family] = type;
      continue;
    }
    std::string name, labels, value;
    if (!RE2::FullMatch(line, kSample, &name, &labels, &value))
      return fail("not a sample line"), out;
    if (family_of(name, out.types).empty()) return fail("a sample before its TYPE"), out;
    const std::optional<double> v = number_of(value);
    if (!v) return fail("not a number"), out;
    const std::string series = name + labels;
    // The key is the name with its labels exactly as written, so a repeat is caught before it
    // could overwrite the first value.
    if (out.samples.count(series)) return fail("a series given twice"), out;
    out.samples[series] = *v;
  }
  // getline gives the same last line with or without a line feed, so the text itself is checked.
  // Empty text passes.
  if (!text.empty() && text.back() != '\n') out.error = "the last line has no line feed";
  return out;
}

}  // namespace orvo::testing
