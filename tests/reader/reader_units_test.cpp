// The public scripts' pieces that need no server: search words, marks,
// the search template, the view window.
#include <gtest/gtest.h>

#include "reader/excerpt.h"
#include "reader/recent_visits.h"
#include "reader/search_templet.h"
#include "reader/search_terms.h"

namespace orvo::reader {
namespace {

// Calls the search and view-counting helpers directly, with no site or database behind them. A
// query is split into words, the words are marked in escaped text, and a template is filled with
// values. The visit window stands apart: it keeps state between calls, so the order of the calls
// in its test matters, and it takes the time as an argument, so nothing has to wait.
TEST(SearchTerms, WordsSplitAtBlanksAndKeywordBars) {
  // The explicit lengths keep the NUL bytes, at which a plain literal would end. Control
  // characters part words as blanks do, so the ten bytes of the bird case give two words.
  const struct {
    std::string query;
    std::vector<std::string> terms;
    bool problem;
  } cases[] = {
      {"city|sport", {"city", "sport"}, false},
      {"  new   library ", {"new", "library"}, false},
      {"北京\xE3\x80\x80天气", {"北京", "天气"}, false},
      {"a a a", {"a"}, false},
      {"\"NEAR(x\" -y*", {"\"NEAR(x\"", "-y*"}, false},
      {"", {}, true},
      {" | ", {}, true},
      {std::string("\0", 1), {}, true},
      {std::string("\0\x01\x1f\x7f \0", 6), {}, true},
      {std::string("bird\0song\x07", 10), {"bird", "song"}, false},
      {std::string(100, 'x'), {std::string(100, 'x')}, false},
      {std::string(101, 'x'), {}, true},
      {"1 2 3 4 5 6 7 8 9 10 11", {}, true},
  };
  for (const auto& c : cases) {
    const SearchTerms t = search_terms(c.query);
    EXPECT_EQ(t.terms, c.terms) << c.query;
    EXPECT_EQ(t.problem.has_value(), c.problem) << c.query;
  }
}

TEST(Excerpt, MarksEveryWordFoundAndEscapesTheRest) {
  EXPECT_EQ(marked_html("Tom & <Jerry> and tom", {"tom", "jerry"}),
            "<mark>Tom</mark> &amp; &lt;<mark>Jerry</mark>&gt; and <mark>tom</mark>");
  // abc covers characters 0 to 2 and bcd 1 to 3, so a single mark spans 0 to 3.
  EXPECT_EQ(marked_html("abcd", {"abc", "bcd"}), "<mark>abcd</mark>") << "overlaps merge";
  EXPECT_EQ(marked_html("<x>", {}), "&lt;x&gt;");
}

TEST(Excerpt, CutsAroundTheFirstWordAtWholeCharacters) {
  std::string text;
  // Each character takes three bytes, so a cut counted in bytes could split one.
  for (int i = 0; i < 100; ++i) text += "\xE4\xB8\xAD";  // 中
  text += "needle";
  for (int i = 0; i < 300; ++i) text += "\xE6\x96\x87";  // 文
  const std::string excerpt = excerpt_html(text, {"needle"}, 60);
  // Searching backwards from position 0 can match at the very start and nowhere else.
  EXPECT_EQ(excerpt.rfind("\xE2\x80\xA6", 0), 0u) << "begins with an ellipsis";
  EXPECT_NE(excerpt.find("<mark>needle</mark>"), std::string::npos);
  std::string lead;
  for (int i = 0; i < 40; ++i) lead += "\xE4\xB8\xAD";
  EXPECT_NE(excerpt.find(lead + "<mark>"), std::string::npos) << "40 characters before";
  EXPECT_EQ(excerpt_html("short text", {"zzz"}), "short text");
}

TEST(SearchTemplet, FillsInOnePassWithoutReadingValuesForTags) {
  // The two values name each other's tags. A second pass over the filled text would replace them
  // again; one pass leaves them as plain text. Tag names match in either case, page-wide values
  // also work inside the loop, and an unknown tag stays as it is.
  const std::string page = fill_search_templet(
      "[QX:Keyword]<ul>[qx:loop]<li>[qx:title] [qx:keyword]</li>[/QX:LOOP]</ul>[qx:other]",
      {{"keyword", "[qx:title]"}}, {{{"title", "[qx:keyword]"}}, {{"title", "b"}}});
  EXPECT_EQ(page,
            "[qx:title]<ul><li>[qx:keyword] [qx:keyword]</li><li>b [qx:keyword]</li></ul>"
            "[qx:other]");
  EXPECT_EQ(fill_search_templet("no loop [qx:keyword]", {{"keyword", "k"}}, {}), "no loop k");
}

TEST(RecentVisits, OneViewPerAddressAndArticleAMinute) {
  RecentVisits visits;
  const auto t0 = RecentVisits::Clock::time_point{} + std::chrono::hours(1);
  EXPECT_TRUE(visits.first_in_minute("1.2.3.4", 7, t0));
  EXPECT_FALSE(visits.first_in_minute("1.2.3.4", 7, t0 + std::chrono::seconds(59)));
  EXPECT_TRUE(visits.first_in_minute("1.2.3.4", 8, t0));
  EXPECT_TRUE(visits.first_in_minute("5.6.7.8", 7, t0));
  // The refused visit at 59 seconds does not extend the window: it is measured from the counted
  // one at t0, so 60 seconds opens a new window, in which 61 falls.
  EXPECT_TRUE(visits.first_in_minute("1.2.3.4", 7, t0 + std::chrono::seconds(60)));
  EXPECT_FALSE(visits.first_in_minute("1.2.3.4", 7, t0 + std::chrono::seconds(61)));
}

}  // namespace
}  // namespace orvo::reader
