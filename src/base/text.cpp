#include "base/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace orvo::text {

std::string to_lower(std::string_view s) {
  std::string out(s);
  // Eight characters at a time, as whole pages and bodies are lowered: a byte
  // with its top bit clear that is at least 'A' and at most 'Z' gains 0x20.
  constexpr uint64_t kOnes = 0x0101010101010101u, kTops = 0x8080808080808080u;
  size_t i = 0;
  for (; i + 8 <= out.size(); i += 8) {
    uint64_t x;
    std::memcpy(&x, out.data() + i, 8);
    const uint64_t low7 = x & ~kTops;
    const uint64_t from_a = low7 + (0x80 - 'A') * kOnes;  // top bit set from 'A' on
    const uint64_t past_z = low7 + (0x7f - 'Z') * kOnes;  // top bit set past 'Z'
    const uint64_t upper = (from_a ^ past_z) & ~x & kTops;
    x |= upper >> 2;
    std::memcpy(out.data() + i, &x, 8);
  }
  for (; i < out.size(); ++i) out[i] = lower(out[i]);
  return out;
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

size_t ifind(std::string_view s, std::string_view needle, size_t pos) {
  constexpr size_t npos = std::string_view::npos;
  if (needle.empty()) return pos <= s.size() ? pos : npos;
  const char first = needle.front();
  const char upper = first >= 'a' && first <= 'z' ? static_cast<char>(first - 32) : first;
  // Candidates by their first byte; each case's next one is kept, so a
  // text full of one case and without the other is still read once.
  size_t a = s.find(first, pos), b = upper == first ? npos : s.find(upper, pos);
  for (;;) {
    const size_t at = std::min(a, b);
    if (at == npos || at + needle.size() > s.size()) return npos;
    if (iequals(s.substr(at, needle.size()), needle)) return at;
    if (at == a) a = s.find(first, at + 1);
    if (at == b) b = s.find(upper, at + 1);
  }
}

std::string replace_all(std::string_view s, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(s);
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  for (size_t hit; (hit = s.find(from, pos)) != std::string_view::npos; pos = hit + from.size()) {
    out.append(s, pos, hit - pos);
    out.append(to);
  }
  out.append(s, pos);
  return out;
}

std::vector<std::string> split(std::string_view s, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t hit; (hit = s.find(sep, start)) != std::string_view::npos; start = hit + 1)
    parts.emplace_back(s.substr(start, hit - start));
  parts.emplace_back(s.substr(start));
  return parts;
}

std::vector<std::string> words(std::string_view s) {
  std::vector<std::string> found;
  for (const std::string& part : split(s, ' ')) {
    const std::string_view word = trim(part);
    if (!word.empty()) found.emplace_back(word);
  }
  return found;
}

std::string_view trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

std::string escape_html(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 16);
  // Runs without a special character are copied whole: most text has none.
  for (size_t pos = 0;;) {
    const size_t hit = s.find_first_of("&<>\"'", pos);
    out.append(s.substr(pos, hit - pos));
    if (hit == std::string_view::npos) return out;
    switch (s[hit]) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += "&#39;";
    }
    pos = hit + 1;
  }
}

std::optional<long long> parse_integer(std::string_view s) {
  s = trim(s);
  // One sign only: from_chars would take the "-" of "+-5" as a second.
  if (s.size() > 1 && s.front() == '+' && s[1] != '-') s.remove_prefix(1);
  long long value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

namespace {

bool digit(char c) {
  return c >= '0' && c <= '9';
}

// The leading digits of `s`, removed from it.
std::string_view take_digits(std::string_view& s) {
  size_t n = 0;
  while (n < s.size() && digit(s[n])) ++n;
  const std::string_view digits = s.substr(0, n);
  s.remove_prefix(n);
  return digits;
}

// A decimal text split into its parts: sign, digits before and after the point, exponent.
struct Decimal {
  std::string_view whole, fraction, exponent;  // exponent with its sign, may be empty
};

std::optional<Decimal> decimal_parts(std::string_view s) {
  Decimal d;
  d.whole = take_digits(s);
  if (!s.empty() && s.front() == '.') {
    s.remove_prefix(1);
    d.fraction = take_digits(s);
  }
  if (d.whole.empty() && d.fraction.empty()) return std::nullopt;
  if (!s.empty() && (s.front() == 'e' || s.front() == 'E')) {
    s.remove_prefix(1);
    const std::string_view signed_exponent = s;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
    if (take_digits(s).empty()) return std::nullopt;
    d.exponent = signed_exponent.substr(0, signed_exponent.size() - s.size());
  }
  if (!s.empty()) return std::nullopt;
  return d;
}

// For a decimal beyond a double's range: whether it is too large (else too small).
// Its order of magnitude decides, and that is far from 0 for either.
bool too_large(const Decimal& d) {
  std::string_view exponent = d.exponent;
  if (!exponent.empty() && exponent.front() == '+') exponent.remove_prefix(1);
  long long e = 0;
  const auto [end, ec] = std::from_chars(exponent.data(), exponent.data() + exponent.size(), e);
  if (ec == std::errc::result_out_of_range) return exponent.front() != '-';
  const size_t whole = d.whole.size() - std::min(d.whole.find_first_not_of('0'), d.whole.size());
  const size_t zeros = std::min(d.fraction.find_first_not_of('0'), d.fraction.size());
  // The order is e + whole, or e - zeros: compared without the sum, which an
  // exponent near the end of its range would overflow.
  return whole > 0 ? e > -static_cast<long long>(whole) : e > static_cast<long long>(zeros);
}

}  // namespace

std::optional<double> parse_number(std::string_view s) {
  s = trim(s);
  const bool negative = !s.empty() && s.front() == '-';
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
  const auto parts = decimal_parts(s);
  if (!parts) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec == std::errc::result_out_of_range)
    value = too_large(*parts) ? std::numeric_limits<double>::max() : 0.0;
  else if (ec != std::errc() || end != s.data() + s.size())
    return std::nullopt;
  return negative ? -value : value;
}

long clamp_to_long(double value, long lo, long hi) {
  // 2^63 is exact as a double, while LONG_MAX is not: compare against the power of two.
  constexpr double kLimit = 9223372036854775808.0;
  static_assert(std::numeric_limits<long>::digits == 63);
  if (std::isnan(value)) return lo;
  long n = 0;
  if (value >= kLimit)
    n = std::numeric_limits<long>::max();
  else if (value < -kLimit)
    n = std::numeric_limits<long>::min();
  else
    n = static_cast<long>(value);
  return std::clamp(n, lo, hi);
}

}  // namespace orvo::text
