#include "reader/search_terms.h"

#include <algorithm>

#include "base/text.h"
#include "base/utf8.h"

namespace orvo::reader {

namespace {

// ASCII blanks, "|", and the ideographic space that CJK keyboards type.
constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";

// Control characters (NUL among them) are no part of any word: a term of
// them alone would be no term, and such a term matched every article.
bool separator(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7F || c == ' ' || c == '|';
}

}  // namespace

SearchTerms search_terms(std::string_view query) {
  SearchTerms result;
  const std::string spaced = text::replace_all(query, kIdeographicSpace, " ");
  if (text::trim(spaced).empty()) {
    result.problem = Message{"SearchEmpty", ""};
    return result;
  }
  if (utf8::length(spaced) > kLongestQuery) {
    result.problem = Message{"SearchTooLong", std::to_string(kLongestQuery)};
    return result;
  }
  std::string word;
  const auto take = [&] {
    if (!word.empty() &&
        std::find(result.terms.begin(), result.terms.end(), word) == result.terms.end())
      result.terms.push_back(word);
    word.clear();
  };
  for (const char c : spaced) {
    if (separator(c))
      take();
    else
      word += c;
  }
  take();
  if (result.terms.empty()) {
    result.problem = Message{"SearchEmpty", ""};
  } else if (result.terms.size() > kMostTerms) {
    result.problem = Message{"SearchTooManyWords", std::to_string(kMostTerms)};
    result.terms.clear();
  }
  return result;
}

}  // namespace orvo::reader
