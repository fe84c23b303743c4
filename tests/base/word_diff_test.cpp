/*
 * Checks how a text is cut into tokens and how two texts are compared token by token. The pieces
 * of a diff are turned into one marked string, so that each case can state its whole result on a
 * line. The last test goes the other way and rebuilds both texts from the pieces, which works only
 * if no character is lost, doubled or moved.
 */
#include "base/word_diff.h"

#include <gtest/gtest.h>

namespace orvo::text {
namespace {

using Kind = DiffPiece::Kind;

// Writes a removed piece as [-...-], an added one as {+...+} and a common one bare. Pieces are
// joined in the order given, so the expected strings also fix that a removal comes before the
// addition that replaces it.
std::string shown(const std::vector<DiffPiece>& pieces) {
  std::string out;
  for (const DiffPiece& p : pieces)
    out += p.kind == Kind::kSame      ? p.text
           : p.kind == Kind::kRemoved ? "[-" + p.text + "-]"
                                      : "{+" + p.text + "+}";
  return out;
}

TEST(WordTokens, CutsWordsSpacesTagsAndEachCjkCharacter) {
  const struct {
    std::string in;
    std::vector<std::string> tokens;
  } cases[] = {
      {"", {}},
      {"one two", {"one", " ", "two"}},
      {"  a\r\n\tb ", {"  ", "a", "\r\n\t", "b", " "}},
      {"<p class=\"x\">Hi</p>", {"<p class=\"x\">", "Hi", "</p>"}},
      {"a<b", {"a<b"}},  // no ">" closes it: a character of the word
      {"体育新闻", {"体", "育", "新", "闻"}},
      {"orvo发布了。", {"orvo", "发", "布", "了", "。"}},
      {"Écoles 2005", {"Écoles", " ", "2005"}},
      {"a\xFF"
       "b",
       {"a\xFF"
        "b"}},  // not UTF-8: stays in its word
  };
  // Joined together, the tokens of each case give the input back, spaces and line breaks included;
  // the diff needs this to return both texts whole.
  for (const auto& c : cases) EXPECT_EQ(word_tokens(c.in), c.tokens) << c.in;
}

TEST(WordDiff, ShowsWhatChangedWordByWord) {
  const struct {
    const char* name;
    std::string before, after, shown;
  } cases[] = {
      {"same", "the roof is done", "the roof is done", "the roof is done"},
      {"insert", "the roof is done", "the new roof is done", "the {+new +}roof is done"},
      {"delete", "the old roof is done", "the roof is done", "the [-old -]roof is done"},
      {"change", "the roof is done", "the roof is leaking", "the roof is [-done-]{+leaking+}"},
      {"neighbours change as one", "opens at nine.", "opens after repairs.",
       "opens [-at nine.-]{+after repairs.+}"},
      {"words stay whole", "reopens", "reopened", "[-reopens-]{+reopened+}"},
      {"cjk", "市场大厅重新开放", "市场大厅今天开放", "市场大厅[-重新-]{+今天+}开放"},
      {"tags are tokens", "<p>one</p>", "<p><b>one</b></p>", "<p>{+<b>+}one{+</b>+}</p>"},
      {"a changed tag", "<p class=\"a\">x</p>", "<p class=\"b\">x</p>",
       "[-<p class=\"a\">-]{+<p class=\"b\">+}x</p>"},
      {"empty before", "", "all new", "{+all new+}"},
      {"empty after", "all gone", "", "[-all gone-]"},
      {"both empty", "", "", ""},
  };
  // In "at nine." against "after repairs." the space between the words is common to both, yet it
  // is taken into the change. That gives one removal and one addition instead of two pairs around
  // a lone space.
  for (const auto& c : cases) EXPECT_EQ(shown(word_diff(c.before, c.after)), c.shown) << c.name;
}

TEST(WordDiff, PiecesGiveBothTextsBack) {
  const std::string before = "<p>Market hall 市场 reopens</p>\n<p>after repairs.</p>";
  const std::string after = "<p>Market hall 市集 opens</p>\n<p>after long repairs!</p>";
  std::string a, b;
  for (const DiffPiece& p : word_diff(before, after)) {
    // Common pieces go into both texts, removed ones only into the first and added ones only into
    // the second.
    if (p.kind != Kind::kAdded) a += p.text;
    if (p.kind != Kind::kRemoved) b += p.text;
  }
  EXPECT_EQ(a, before);
  EXPECT_EQ(b, after);
}

}  // namespace
}  // namespace orvo::text
