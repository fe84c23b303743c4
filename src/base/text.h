// Small text helpers shared by every layer. All work on UTF-8 bytes; case
// folding is ASCII only, which is what tag and name matching need.
#pragma once

#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvo::text {

// Inline: tag and column-name matching calls it for every byte.
inline char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string to_lower(std::string_view s);
bool iequals(std::string_view a, std::string_view b);
// The first place at or after `pos` where `needle` (lower case) stands in `s`
// in any ASCII case; npos when nowhere. No copy of `s` is made.
size_t ifind(std::string_view s, std::string_view needle, size_t pos = 0);

// Every occurrence of `from` replaced, scanning left to right; `from` empty leaves `s` as is.
std::string replace_all(std::string_view s, std::string_view from, std::string_view to);

// Split at every `sep`; "a,,b" gives three parts, "" gives one empty part.
std::vector<std::string> split(std::string_view s, char sep);
// The words of `s` between spaces, blanks trimmed, empty ones left out.
std::vector<std::string> words(std::string_view s);

std::string_view trim(std::string_view s);

// `s` safe inside HTML text and quoted attributes: & < > " ' as entities.
std::string escape_html(std::string_view s);

// A whole decimal integer, optionally signed and surrounded by blanks; nothing else.
std::optional<long long> parse_integer(std::string_view s);

// A finite decimal number, blanks around allowed: "12", "-2.5", ".5", "1e3". Not "nan",
// "inf" or "0x10". A value beyond a double's range is held at the largest double (or 0).
std::optional<double> parse_number(std::string_view s);

// `value` cut toward zero and held within [lo, hi]; not-a-number gives `lo`. For counts
// and positions read as numbers, where a value beyond the range means "as far as it goes".
long clamp_to_long(double value, long lo = std::numeric_limits<long>::min(),
                   long hi = std::numeric_limits<long>::max());

}  // namespace orvo::text
