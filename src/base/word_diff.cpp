#include "base/word_diff.h"

#include <dtl/dtl.hpp>

namespace orvo::text {

namespace {

// The code point at `at` and its length in bytes; a byte that does not
// begin a well-formed sequence counts as one byte of its own.
std::pair<char32_t, size_t> code_point(std::string_view s, size_t at) {
  const auto b = static_cast<unsigned char>(s[at]);
  const size_t n = b < 0x80           ? 1
                   : (b >> 5) == 0x6  ? 2
                   : (b >> 4) == 0xE  ? 3
                   : (b >> 3) == 0x1E ? 4
                                      : 0;
  if (n == 0 || at + n > s.size()) return {0xFFFD, 1};
  char32_t cp = n == 1 ? b : b & (0x7F >> n);
  for (size_t i = 1; i < n; ++i) {
    const auto c = static_cast<unsigned char>(s[at + i]);
    if ((c >> 6) != 0x2) return {0xFFFD, 1};
    cp = (cp << 6) | (c & 0x3F);
  }
  return {cp, n};
}

bool is_cjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x2FDF) ||  // radicals
         (c >= 0x3000 && c <= 0x30FF) ||  // CJK punctuation, hiragana, katakana
         (c >= 0x3100 && c <= 0x31FF) ||  // bopomofo, katakana extensions
         (c >= 0x3400 && c <= 0x4DBF) ||  // extension A
         (c >= 0x4E00 && c <= 0x9FFF) ||  // unified ideographs
         (c >= 0xAC00 && c <= 0xD7AF) ||  // hangul syllables
         (c >= 0xF900 && c <= 0xFAFF) ||  // compatibility ideographs
         (c >= 0xFE30 && c <= 0xFE4F) ||  // compatibility forms
         (c >= 0xFF00 && c <= 0xFFEF) ||  // full-width forms
         (c >= 0x20000 && c <= 0x3FFFF);  // extensions B and later
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

enum class Class { kSpace, kWord, kOwn };

}  // namespace

std::vector<std::string> word_tokens(std::string_view text) {
  std::vector<std::string> tokens;
  Class open = Class::kOwn;  // the class of the token being built; kOwn: none open
  for (size_t at = 0; at < text.size();) {
    if (text[at] == '<') {
      // A tag is one token; a "<" that no ">" closes is a character of a word.
      if (const size_t end = text.find('>', at); end != std::string_view::npos) {
        tokens.emplace_back(text.substr(at, end + 1 - at));
        open = Class::kOwn;
        at = end + 1;
        continue;
      }
    }
    const auto [cp, n] = code_point(text, at);
    const Class c = is_space(text[at]) ? Class::kSpace : is_cjk(cp) ? Class::kOwn : Class::kWord;
    if (c == Class::kOwn || c != open) tokens.emplace_back();
    tokens.back().append(text.substr(at, n));
    open = c;
    at += n;
  }
  return tokens;
}

std::vector<DiffPiece> word_diff(std::string_view before, std::string_view after) {
  const std::vector<std::string> a = word_tokens(before), b = word_tokens(after);
  dtl::Diff<std::string, std::vector<std::string>> diff(a, b);
  diff.compose();
  std::vector<DiffPiece> pieces;
  // Within a stretch of changes the removed words come before the added.
  std::string removed, added;
  const auto flush = [&] {
    if (!removed.empty()) pieces.push_back({DiffPiece::Kind::kRemoved, std::move(removed)});
    if (!added.empty()) pieces.push_back({DiffPiece::Kind::kAdded, std::move(added)});
    removed.clear();
    added.clear();
  };
  const auto& ses = diff.getSes().getSequence();
  const auto changed = [&](size_t i) {
    return i < ses.size() && ses[i].second.type != dtl::SES_COMMON;
  };
  for (size_t i = 0; i < ses.size(); ++i) {
    const auto& [token, info] = ses[i];
    // A space alone between two changes reads as part of one change
    // ("[-at nine-]{+after repairs+}"), not as two.
    const bool lone_space = info.type == dtl::SES_COMMON && i > 0 && changed(i - 1) &&
                            changed(i + 1) && is_space(token.front());
    if (info.type == dtl::SES_DELETE) {
      removed += token;
    } else if (info.type == dtl::SES_ADD) {
      added += token;
    } else if (lone_space) {
      removed += token;
      added += token;
    } else {
      flush();
      if (pieces.empty() || pieces.back().kind != DiffPiece::Kind::kSame)
        pieces.push_back({DiffPiece::Kind::kSame, ""});
      pieces.back().text += token;
    }
  }
  flush();
  return pieces;
}

}  // namespace orvo::text
