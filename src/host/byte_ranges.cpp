#include "host/byte_ranges.h"

#include <algorithm>
#include <limits>

#include "base/text.h"
#include "host/conditional_get.h"

namespace orvo::host {

namespace {

constexpr uint64_t kNoEnd = std::numeric_limits<uint64_t>::max();

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view trim_ows(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Digits only, at least one; a number past 64 bits stands at the largest,
// which it exceeds in its meaning too (a position beyond any file).
std::optional<uint64_t> number_of(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  uint64_t n = 0;
  for (const char c : digits) {
    if (!is_digit(c)) return std::nullopt;
    const auto d = static_cast<uint64_t>(c - '0');
    n = n > (kNoEnd - d) / 10 ? kNoEnd : n * 10 + d;
  }
  return n;
}

// One range-spec as sent: `first`..`last` (kNoEnd when open), or a suffix.
struct Spec {
  uint64_t first = 0, last = kNoEnd;
  std::optional<uint64_t> suffix;
};

std::optional<Spec> spec_of(std::string_view text) {
  const size_t dash = text.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const auto second = text.substr(dash + 1);
  Spec spec;
  if (dash == 0) {
    spec.suffix = number_of(second);
    return spec.suffix ? std::optional(spec) : std::nullopt;
  }
  const auto first = number_of(text.substr(0, dash));
  if (!first) return std::nullopt;
  spec.first = *first;
  if (second.empty()) return spec;
  const auto last = number_of(second);
  // An int-range that ends before it begins makes the whole header invalid.
  if (!last || *last < *first) return std::nullopt;
  spec.last = *last;
  return spec;
}

// The part of the file one range asks for; nullopt when it lies beyond the end.
std::optional<ByteRange> within(const Spec& spec, uint64_t size) {
  if (size == 0) return std::nullopt;
  if (spec.suffix) {
    if (*spec.suffix == 0) return std::nullopt;
    return ByteRange{size - std::min(*spec.suffix, size), size - 1};
  }
  if (spec.first >= size) return std::nullopt;
  return ByteRange{spec.first, std::min(spec.last, size - 1)};
}

// Sorts and joins in place; the count left.
size_t coalesce(std::array<ByteRange, ByteRanges::kMaxRanges>& list, size_t count) {
  std::sort(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(count),
            [](const ByteRange& a, const ByteRange& b) { return a.first < b.first; });
  size_t kept = 0;
  for (size_t i = 0; i < count; ++i) {
    // `last` is below the size, so `last + 1` cannot wrap.
    if (kept > 0 && list[i].first <= list[kept - 1].last + 1)
      list[kept - 1].last = std::max(list[kept - 1].last, list[i].last);
    else
      list[kept++] = list[i];
  }
  return kept;
}

}  // namespace

ByteRanges byte_ranges_of(std::string_view range, uint64_t size) {
  ByteRanges result;
  range = trim_ows(range);
  const size_t equals = range.find('=');
  if (equals == std::string_view::npos || !text::iequals(range.substr(0, equals), "bytes"))
    return result;
  std::string_view rest = range.substr(equals + 1);
  size_t specs = 0, inside = 0;
  uint64_t asked = 0;
  for (;;) {
    const size_t comma = rest.find(',');
    const std::string_view element = trim_ows(rest.substr(0, comma));
    // Empty elements of a list are allowed, and skipped.
    if (!element.empty()) {
      const auto spec = spec_of(element);
      if (!spec || ++specs > ByteRanges::kMaxRanges) return result;
      if (const auto part = within(*spec, size)) {
        // Compared before adding: the sum of parts of a huge file could wrap.
        if (part->length() > size - asked) return result;
        asked += part->length();
        result.list[inside++] = *part;
      }
    }
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (specs == 0) return result;
  if (inside == 0) {
    result.outcome = ByteRanges::Outcome::unsatisfiable;
    return result;
  }
  result.outcome = ByteRanges::Outcome::ranges;
  result.count = coalesce(result.list, inside);
  return result;
}

bool if_range_holds(std::string_view if_range, std::string_view etag,
                    std::optional<std::time_t> last_modified) {
  if_range = trim_ows(if_range);
  if (if_range.starts_with('"') || if_range.starts_with("W/")) return if_range == etag;
  if (!last_modified) return false;
  // A date matches only exactly: an earlier one may name an earlier version.
  const auto date = parse_http_date(if_range);
  return date && *date == *last_modified;
}

}  // namespace orvo::host
