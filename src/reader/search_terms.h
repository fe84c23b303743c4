// What a reader typed into the search box, as the words to look for.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reader/texts.h"

namespace orvo::reader {

inline constexpr size_t kLongestQuery = 100;  // characters
inline constexpr size_t kMostTerms = 10;

struct SearchTerms {
  std::vector<std::string> terms;  // each to be found, as typed
  std::optional<Message> problem;  // why nothing is looked for
};

// The words of `query`, split at blanks, control characters and at "|" (the separator of an
// article's keywords, which its keyword link puts into the query); repeated
// words once. Empty and over-long queries, and those of too many words, have
// a problem instead.
SearchTerms search_terms(std::string_view query);

}  // namespace orvo::reader
