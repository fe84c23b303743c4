/*
 * Checks the pieces of HTML placed in and around an article: the related list, links on known
 * words, the source link and the navigation bars. Each test fills the database of its own
 * PageSite, takes a page from it and hands page.desk() to the function under test, whose answer is
 * compared in full. A failure inside such a function is reported in page.errors() and not thrown,
 * so the answer and that text belong together.
 */
#include "pages/article_extras.h"

#include <gtest/gtest.h>

#include "pages/page_fixture.h"

namespace orvo::pages {
namespace {

using orvo::testing::PageSite;

// Titles are searched as well as stored keywords, as the City derby rows have none. With
// "derby|city" both words must be met, so "Derby only", the newest row, is listed only where
// "derby" stands alone.
TEST(RelatedArticles, Cases) {
  PageSite site;
  site.add_news("Derby only", "derby", "2005-03-09 00:00:00");
  site.add_news("City derby hidden", "", "2005-03-09 00:00:00", "3,17", false);
  site.add_news("Derby day", "derby|city", "2005-03-08 00:00:00");
  site.add_news("Derby day", "derby|city", "2005-03-07 00:00:00");
  // Dates fall as i grows, from 6 to 1 March, so newest first is also the order of the numbers.
  for (int i = 1; i <= 6; ++i)
    site.add_news("City derby " + std::to_string(i), "",
                  "2005-03-0" + std::to_string(7 - i) + " 00:00:00");
  const std::string item = "<li>[qx:title]</li>";
  // A count of 0 falls back to five. The first qx:newscount of the whole text decides, even
  // outside the tag: the 2 in the HTML comment beats the 4.
  const struct {
    std::string text;
    const char* keywords;
    std::string expected;
  } cases[] = {
      {"x", "derby|city", ""},
      {"[qx:correlation]" + item + "[/qx:correlation]", "", ""},
      // the same title is skipped once; the second one is listed; the default count is 5
      {"[qx:correlation]" + item + "[/qx:correlation]", "derby|city",
       "<li>Derby day</li><li>City derby 1</li><li>City derby 2</li><li>City derby 3</li><li>City "
       "derby 4</li>"},
      {"[qx:correlation qx:newscount=0]" + item + "[/qx:correlation]", "derby|city",
       "<li>Derby day</li><li>City derby 1</li><li>City derby 2</li><li>City derby 3</li><li>City "
       "derby 4</li>"},
      {"<!-- qx:newscount=2, -->[qx:correlation qx:newscount=4]" + item + "[/qx:correlation]",
       "derby|city", "<li>Derby day</li><li>City derby 1</li>"},
      {"[qx:correlation qx:newscount=2]" + item + "[/qx:correlation]", "derby",
       "<li>Derby only</li><li>Derby day</li>"},
  };
  for (const auto& c : cases) {
    // A new page for each case keeps the errors of one out of the next.
    auto page = site.page();
    const RelatedArticles r = related_articles(page.desk(), c.text, "Derby day", c.keywords);
    EXPECT_EQ(r.list, c.expected) << c.text << " / " << c.keywords;
    EXPECT_EQ(page.errors(), "");
  }
}

// The article's own title is looked for in every turn of the list, not only
// in the first one that meets it.
TEST(RelatedArticles, EachTurnSkipsTheOwnTitleOnce) {
  PageSite site;
  const char* titles[] = {"Cup final", "Derby day", "Derby day", "Cup draw",
                          "Derby day", "Cup tie",   "Derby day"};
  for (int i = 0; i < 7; ++i)
    site.add_news(titles[i], "cup", "2005-03-0" + std::to_string(9 - i) + " 00:00:00");
  // With a count of 5, turn 1 lists Cup final, turn 2 skips one Derby day and lists the next, turn
  // 3 lists Cup draw, turn 4 skips and lists Cup tie, and turn 5 skips the last row and finds
  // nothing more: four items.
  const struct {
    const char* count;
    std::string expected;
  } cases[] = {
      // a turn that skips one lists the next whatever its title
      {"5", "<li>Cup final</li><li>Derby day</li><li>Cup draw</li><li>Cup tie</li>"},
      // four turns read six rows
      {"4", "<li>Cup final</li><li>Derby day</li><li>Cup draw</li><li>Cup tie</li>"},
      {"1", "<li>Cup final</li>"},
  };
  for (const auto& c : cases) {
    auto page = site.page();
    const std::string text = std::string("[qx:correlation qx:newscount=") + c.count +
                             "]<li>[qx:title]</li>[/qx:correlation]";
    EXPECT_EQ(related_articles(page.desk(), text, "Derby day", "cup").list, c.expected) << c.count;
    EXPECT_EQ(page.errors(), "");
  }
}

TEST(Urlname, LaterRowsLinkInsideEarlierLinks) {
  PageSite site;
  site.db().execute(
      "INSERT INTO UrlManage (UrlID, UrlName, UrlPath) VALUES (1, 'foot', '/f'), (2, 'football', "
      "'/fb')");
  auto page = site.page();
  // "football" is linked first; had "foot" come first, its closing tag would split the longer word
  // and "football" would no longer be found.
  EXPECT_EQ(urlname(page.desk(), "football and foot"),
            "<a href=/fb target=_blank><a href=/f target=_blank>foot</a>ball</a> and <a href=/f "
            "target=_blank>foot</a>");
  EXPECT_EQ(urlname(page.desk(), ""), "");
  // A row with a NULL name costs the whole text, not just its own link.
  site.db().execute("INSERT INTO UrlManage (UrlID, UrlName, UrlPath) VALUES (3, NULL, '/x')");
  EXPECT_EQ(urlname(page.desk(), "football"), "");
  EXPECT_NE(page.errors().find("Routine : OrvoPronewssave.urlname"), std::string::npos);
}

TEST(Newssource, LinksKnownSourcesWithAnAddress) {
  PageSite site;
  site.db().execute(
      "INSERT INTO SourceManage (SourceName, SourceUrl) VALUES ('Wire', 'http://wire.example'), "
      "('Paper', '')");
  auto page = site.page();
  EXPECT_EQ(newssource(page.desk(), "Wire"), "<a href=http://wire.example target=_blank>Wire</a>");
  EXPECT_EQ(newssource(page.desk(), "Paper"), "Paper");
  EXPECT_EQ(newssource(page.desk(), "Unknown"), "Unknown");
  EXPECT_EQ(newssource(page.desk(), ""), "");
}

TEST(Navigation, CategoryAndArticleBars) {
  PageSite site;
  auto page = site.page();
  // The last category is plain text here, while article_navigation below links it too.
  EXPECT_EQ(crnavigation(page.desk(), "3,17"),
            "<a href='http://www.example'>首页</a> > <a "
            "href='http://news.example/news\\index.htm'> News</a> > Sports");
  EXPECT_EQ(crnavigation(page.desk(), "3"), "<a href='http://www.example'>首页</a> >  News");
  EXPECT_EQ(article_navigation(page.desk(), {"3", "17"}),
            "<a href='http://www.example'>Home</a> > <a "
            "href='http://news.example/news/index.htm'>News</a> > "
            "<a href='http://news.example/news/sports/index.htm'>Sports</a> >  > Text");
  EXPECT_EQ(page.errors(), "");
  // An unknown last category leaves the bar ending in a bare ">".
  EXPECT_EQ(crnavigation(page.desk(), "3,99"),
            "<a href='http://www.example'>首页</a> > <a "
            "href='http://news.example/news\\index.htm'> News</a> >");
}

}  // namespace
}  // namespace orvo::pages
