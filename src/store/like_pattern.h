// LIKE patterns built from a word, for "LIKE ? ESCAPE '\\'" on either engine.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvo::store {

// The longest LIKE pattern a connection takes, in bytes (SQLite's default,
// set on every SQLite connection); a longer one fails the whole statement.
inline constexpr size_t kLikePatternLimit = 50000;

// A LIKE pattern that matches any text containing `word`, its own "%", "_"
// and "\" taken literally. A word too long for `max_bytes` is cut after its
// last whole character that fits, so the query still runs and matches the
// texts that contain that beginning.
std::string like_containing(std::string_view word, size_t max_bytes = kLikePatternLimit);

}  // namespace orvo::store
