#include "base/text.h"

#include <gtest/gtest.h>

#include <string>

namespace orvo::text {
namespace {

TEST(Text, FindWithoutRegardToCase) {
  constexpr size_t npos = std::string_view::npos;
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
