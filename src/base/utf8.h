// Counting and cutting UTF-8 text by code points, never inside a character.
#pragma once

#include <string>
#include <string_view>

namespace orvo::utf8 {

// The number of code points (continuation bytes are not counted).
size_t length(std::string_view s);

// The first `n` code points.
std::string prefix(std::string_view s, size_t n);

// Byte offset of code point number `n` (0-based); s.size() when s has no more.
size_t offset_of(std::string_view s, size_t n);

}  // namespace orvo::utf8
