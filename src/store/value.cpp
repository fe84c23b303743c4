/*
 * Converts a stored value to text, a whole number or yes/no; truth() hands whatever is not a known
 * word to integer(), so a text such as "abc" throws from both.
 */
#include "store/value.h"

#include <charconv>
#include <cmath>

#include "base/failure.h"
#include "base/text.h"

namespace orvo::store {

namespace {

std::string real_text(double v) {
  // Whole numbers print without point or exponent, 3.0 as "3"; the 1e15 bound also keeps the cast
  // within int64. 2.5 goes on to to_chars, which gives the shortest digits that read back the
  // same.
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
    return std::to_string(static_cast<std::int64_t>(v));
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

}  // namespace

std::string Value::text() const {
  if (const auto* s = std::get_if<std::string>(&data_)) return *s;
  if (const auto* i = std::get_if<std::int64_t>(&data_)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&data_)) return real_text(*d);
  return "";
}

std::int64_t Value::integer(std::source_location where) const {
  if (const auto* i = std::get_if<std::int64_t>(&data_)) return *i;
  // std::round takes halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
  if (const auto* d = std::get_if<double>(&data_)) return text::clamp_to_long(std::round(*d));
  if (is_null()) return 0;
  const std::string& s = std::get<std::string>(data_);
  if (const auto n = text::parse_integer(s)) return *n;
  if (const auto d = text::parse_number(s)) return text::clamp_to_long(std::round(*d));
  throw Failure(failure_number::kTypeMismatch, "Type mismatch: '" + s + "' is not a number", where);
}

bool Value::truth(std::source_location where) const {
  if (is_text()) {
    const std::string& s = std::get<std::string>(data_);
    if (text::iequals(text::trim(s), "true")) return true;
    if (text::iequals(text::trim(s), "false") || text::trim(s).empty()) return false;
  }
  return integer(where) != 0;
}

}  // namespace orvo::store
