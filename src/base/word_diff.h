// A readable difference of two texts, word by word: what a person compares
// when two versions of an article stand side by side.
//
// Texts are UTF-8. They are cut into tokens: runs of whitespace, words
// (runs of anything else), each HTML tag from "<" to its ">" whole, and each
// CJK character (ideographs, kana, hangul, their punctuation and full-width
// forms) on its own, since those scripts put no spaces between words.
// Bytes that are not UTF-8 stay in the word they stand in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvo::text {

// The tokens of `text`, in order; joined they give `text` back.
std::vector<std::string> word_tokens(std::string_view text);

struct DiffPiece {
  enum class Kind { kSame, kRemoved, kAdded };
  Kind kind;
  std::string text;
  friend bool operator==(const DiffPiece&, const DiffPiece&) = default;
};

// How `before` becomes `after`: pieces in reading order, neighbours of one
// kind joined. The kSame and kRemoved pieces give `before`, the kSame and
// kAdded ones `after`; where both change, the removed piece comes first.
std::vector<DiffPiece> word_diff(std::string_view before, std::string_view after);

}  // namespace orvo::text
