/*
 * Builds an escaped LIKE pattern one whole UTF-8 character at a time.
 */
#include "store/like_pattern.h"

#include "base/utf8.h"

namespace orvo::store {

std::string like_containing(std::string_view word, size_t max_bytes) {
  const size_t room = max_bytes > 2 ? max_bytes - 2 : 0;  // less the two "%"
  std::string out = "%";
  for (size_t at = 0; at < word.size();) {
    const std::string_view c = word.substr(at, utf8::offset_of(word.substr(at), 1));
    const bool escaped = c == "%" || c == "_" || c == "\\";
    // With a limit of 5, "50%" becomes "%50%": the escaped "%" needs two bytes and only one is
    // left.
    if (out.size() - 1 + c.size() + (escaped ? 1 : 0) > room) break;
    if (escaped) out += '\\';
    out += c;
    at += c.size();
  }
  return out + "%";
}

}  // namespace orvo::store
