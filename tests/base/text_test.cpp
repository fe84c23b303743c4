/*
 * Checks ASCII lower-casing and the search that ignores case, mostly at places where a reading of
 * several bytes at a time could go wrong.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include <string>

namespace orvo::text {
namespace {

// Every byte value, at every place of an eight-character step and in the tail.
TEST(Text, LowersAsciiLettersOnlyWhateverTheirPlace) {
  std::string all;
  // The counter is an int because a char could never reach 256 and the loop would not end.
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  for (size_t skip = 0; skip < 9; ++skip) {
    const std::string text = all.substr(skip) + "QX:Title]" + all.substr(0, skip);
    std::string expected = text;
    // The one-character lower() serves as the reference for the whole-string to_lower().
    for (char& c : expected) c = lower(c);
    EXPECT_EQ(to_lower(text), expected) << skip;
  }
  EXPECT_EQ(to_lower("[QX:TITLE] \xC3\x89t\xC3\xA9 ABCDEFGHIJKLMNOPQRSTUVWXYZ@[`{"),
            "[qx:title] \xC3\x89t\xC3\xA9 abcdefghijklmnopqrstuvwxyz@[`{");
}

TEST(Text, FindWithoutRegardToCase) {
  constexpr size_t npos = std::string_view::npos;
  // The needles are in lower case; only the text varies. An empty needle is found at the end of
  // the text (3 in "abc") but not beyond it (4).
  const struct {
    std::string_view text, needle;
    size_t pos, found;
  } cases[] = {
      {"<head>[QX:HeadMeta]</head>", "[qx:headmeta]", 0, 6},
      {"[qx:head [qx:headmeta]", "[qx:headmeta]", 0, 9},
      {"[qx:headmeta] [QX:HEADMETA]", "[qx:headmeta]", 1, 14},
      {"[qx:headmet", "[qx:headmeta]", 0, npos},
      {"", "[qx:", 0, npos},
      {"aAaAb", "ab", 0, 3},
      {"BBBBb", "b", 2, 2},
      {"abc", "", 3, 3},
      {"abc", "", 4, npos},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ifind(c.text, c.needle, c.pos), c.found) << c.text << " / " << c.needle;
}

}  // namespace
}  // namespace orvo::text
