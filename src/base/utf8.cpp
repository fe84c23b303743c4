/*
 * Skips continuation bytes, so counts and cuts fall on character starts.
 */
#include "base/utf8.h"

namespace orvo::utf8 {

size_t length(std::string_view s) {
  size_t n = 0;
  for (char c : s) n += continuation(c) ? 0 : 1;
  return n;
}

size_t offset_of(std::string_view s, size_t n) {
  size_t i = 0;
  for (size_t seen = 0; i < s.size(); ++i) {
    if (continuation(s[i])) continue;
    // The old count is compared: in "éa", n = 1 passes é and returns 2.
    if (seen++ == n) return i;
  }
  return s.size();
}

std::string prefix(std::string_view s, size_t n) {
  return std::string(s.substr(0, offset_of(s, n)));
}

}  // namespace orvo::utf8
