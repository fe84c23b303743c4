/*
 * Checks the two text steps applied to templates: crul, which brings the known words to one
 * spelling and leaves other text alone, and repchar, which replaces text whatever its case.
 */
#include "template/normalise.h"

#include <gtest/gtest.h>

namespace orvo::tmpl {
namespace {

// Words are matched inside longer ones too, so "EPIC" becomes "Epic". Canonical does not mean
// lower case: "udlNews" keeps its capital.
TEST(Crul, RewritesTheVocabularyInItsCanonicalCase) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"[QX:TITLE]", "[qx:title]"},
      {"[Qx:Title]", "[qx:title]"},
      {"[qx:title]", "[qx:title]"},
      {"qx:NewsType=HotNews|Pic", "qx:newstype=hotnews|pic"},
      {"UDLNEWS udlnews UdlNews", "udlNews udlNews udlNews"},
      {"CIndex SCIndex", "cindex scindex"},
      {"Picture", "picture"},
      {"INDEX.HTM", "index.HTM"},
      {"EPIC", "Epic"},
      {"Depiction", "depiction"},
      {"[QX:LOOP qx:NEWSCOUNT=5]x[/QX:LOOP]", "[qx:loop qx:newscount=5]x[/qx:loop]"},
      {"<p>plain words, 新闻 & more</p>", "<p>plain words, 新闻 & more</p>"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(crul(c.in), c.out) << c.in;
    // Running it on its own result must change nothing.
    EXPECT_EQ(crul(crul(c.in)), crul(c.in)) << "twice: " << c.in;
  }
}

TEST(Repchar, ReplacesEveryMatchWithoutRegardToCase) {
  EXPECT_EQ(repchar("aXbxc", "x", "yy"), "ayybyyc");
  EXPECT_EQ(repchar("QX:TITLE [qx:Title]", "qx:title", "T"), "T [T]");
  EXPECT_EQ(repchar("aaa", "aa", "b"), "ba");  // matches do not overlap
}

}  // namespace
}  // namespace orvo::tmpl
