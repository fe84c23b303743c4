// Counting and cutting UTF-8 text by code points, never inside a character.
#pragma once

#include <string>
#include <string_view>

namespace orvo::utf8 {

// A byte inside a character, not its first.
inline bool continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The number of code points (continuation bytes are not counted).
size_t length(std::string_view s);

// The first `n` code points.
std::string prefix(std::string_view s, size_t n);

// Byte offset of code point number `n` (0-based); s.size() when s has no more.
size_t offset_of(std::string_view s, size_t n);

}  // namespace orvo::utf8
