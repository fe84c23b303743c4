/*
 * Runs the article page writers against a temporary site and compares what they leave on disk byte
 * for byte. split_pages is checked directly as a function from text to pages. The other writers
 * are driven through a PageSite: a test fills the database, takes a request with site.page(),
 * hands its desk to pagination, repagination or reupdatepageno, then reads back files, rows or the
 * response text. Rows must be in place before the writer is called, because the page is expanded
 * during that call.
 */
#include "pages/article_pages.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "pages/page_fixture.h"

namespace orvo::pages {
namespace {

using orvo::testing::PageSite;
using orvo::testing::read_file;
using Pages = std::vector<std::string>;

// Each row exercises one rule, and the order of the rows follows the order in which the rules win.
// no_paging beats even explicit markers, markers beat the length count, and a body with "<TABLE>"
// stays whole however long it is. Only then does word_size cut, and only at a "<BR>", which stays
// on the page it ends. With size 5, "abcdefg<BR>hij<BR>kl" is cut after the first break. The count
// then restarts: the next break begins at character 4 of the rest, before the 5th, so "hij<BR>kl"
// stays together.
TEST(SplitPages, RulesInOrder) {
  const struct {
    const char* body;
    bool no_paging;
    long word_size;
    Pages pages;
  } cases[] = {
      {"a[qx:page]b", true, 5, {"a[qx:page]b"}},
      {"a[qx:page]b[qx:page]c", false, 5, {"a", "b", "c"}},
      {"a[qx:page]", false, 5, {"a", ""}},
      {"<TABLE>abcdefgh<BR>ijklmnop</TABLE>", false, 5, {"<TABLE>abcdefgh<BR>ijklmnop</TABLE>"}},
      {"", false, 10, {""}},
      {"short<BR>", false, 10, {"short<BR>"}},
      {"abcdefghijklmnopqrstuvwxyz", false, 5, {"abcdefghijklmnopqrstuvwxyz"}},
      {"abcdefg<BR>hij<BR>kl", false, 5, {"abcdefg<BR>", "hij<BR>kl"}},
      {"ab<BR>cdefgh", false, 6, {"ab<BR>", "cdefgh"}},  // the W-th character is the ">" of "<BR>"
      {"abc<BR>", false, 3, {"abc<BR>", ""}},            // the last cut at the very end
      {"一二三四五<BR>六七", false, 4, {"一二三四五<BR>", "六七"}},
      // Counted in characters page after page; a break that starts before
      // the W-th character is no cut.
      {"一二三<BR>四五六七<BR>八", false, 4, {"一二三<BR>", "四五六七<BR>", "八"}},
      {"一二<BR>三四五六<BR>七", false, 6, {"一二<BR>", "三四五六<BR>七"}},
      {"ab<br>cdefghij<table>",
       false,
       4,
       {"ab<br>cdefghij<table>"}},  // lower case counts for neither
  };
  // The same text goes in as both body arguments, so this table says nothing about how the two
  // differ. The body is printed on a mismatch to tell the rows apart.
  for (const auto& c : cases)
    EXPECT_EQ(split_pages(c.body, c.body, c.no_paging, c.word_size), c.pages) << c.body;
  // A word size of zero is refused with Failure, even for a body that has no break to cut at.
  EXPECT_THROW(split_pages("abc", "abc", false, 0), Failure);
}

TEST(ArticlePages, OnePageWithEveryTag) {
  PageSite site;
  // The NewsID=1 expected in the script links and the hidden form field is this row's;
  // PageSite::article sets no news_id itself.
  site.add_news("Derby day", "derby|city", "2005-03-01 09:30:05", "3,17", true, "093005");
  site.add_news("City derby report", "derby|city", "2005-02-01 10:00:00");
  // The name equals the article's source, which is what turns [qx:source] into a link instead of
  // plain text.
  site.db().execute(
      "INSERT INTO SourceManage (SourceName, SourceUrl) VALUES ('Wire', 'http://wire.example')");
  // The name occurs in the body "Derby match", so that word alone becomes a link inside the
  // content and " match" stays plain.
  site.db().execute(
      "INSERT INTO UrlManage (UrlID, UrlName, UrlPath) VALUES (1, 'Derby', "
      "'http://derby.example')");
  auto page = site.page();
  // Tags match in any case, as [QX:STitle] shows. The correlation block asks for two items but
  // lists one: the page's own article shares the keywords too and is left out.
  const Article article = PageSite::article(
      "Derby match",
      "<h1>[qx:title]</h1><h2>[QX:STitle]</h2>[qx:content]|[qx:source]|[qx:editer]|[qx:author]|"
      "[qx:year]-[qx:month]-[qx:day] "
      "[qx:hour]:[qx:minute]:[qx:second]|[qx:reviewpath]|[qx:navigation]|"
      "[qx:keyword]|[qx:viewclick]|[qx:click]|[qx:recount]|[qx:review]Name: <input "
      "name=n>[/qx:review]|"
      "<ul>[qx:correlation qx:newscount=2]<li>[qx:title]</li>[/qx:correlation]</ul>");
  pagination(page.desk(), article, "htm", false);
  EXPECT_EQ(page.errors(), "");
  // Common start of the three counter scripts; they differ only in the page called and in
  // action=Show, which [qx:viewclick] adds and [qx:click] does not.
  const std::string script = "<script src='http://news.example/";
  // The path is built from folder_path, date_path and file_name. A one-page article gets no page
  // bar and no "-1" in its name, and both the header line and the page end with CRLF, so the whole
  // text can be compared.
  EXPECT_EQ(read_file(site.root() / "news" / "sports" / "20050301" / "093005.htm"),
            "<!--Published Date:2005-03-01 09:30:05   Power by news.example-->\r\n"
            "<h1>Derby day</h1><h2>A draw</h2><!--Content Start--><a href=http://derby.example "
            "target=_blank>Derby</a>"
            " match<!--Content End-->|<a href=http://wire.example "
            "target=_blank>Wire</a>|Ed|Ann|2005-3-1 9:30:5|"
            "qx-093005-1.htm|<a href='http://www.example'>Home</a> > <a "
            "href='http://news.example/news/index.htm'>News"
            "</a> > <a href='http://news.example/news/sports/index.htm'>Sports</a> >  > Text|"
            "<a href='http://news.example/search.asp?keyword=derby|city'>derby|city</a>|" +
                script + "ClickCount.asp?action=Show&NewsID=1'></script>|" + script +
                "ClickCount.asp?NewsID=1'></script>|" + script +
                "ReviewCount.asp?NewsID=1'></script>|<!--Review Start--><form name=PostReview "
                "method=post "
                "action='http://news.example/add-review.asp'>Name: <input name=n><input "
                "type=hidden Name=NewsID "
                "value=1></form><!--Review End-->|<ul><li>City derby report</li></ul>\r\n");
}

// The date parts stay unpadded; the one tag of both is for readers.
TEST(ArticlePages, TheDateTimeTagIsZeroPaddedInThePageAndItsRelatedItems) {
  PageSite site;
  site.add_news("Derby day", "derby|city", "2005-03-01 09:30:05", "3,17", true, "093005");
  site.add_news("City derby report", "derby|city", "2005-02-01 10:00:00");
  auto page = site.page();
  // Inside the correlation block [qx:datetime] takes the date of the listed article, not of the
  // page, hence two different dates in the result. Seconds are dropped: 09:30:05 gives 09:30.
  pagination(page.desk(),
             PageSite::article("x",
                               "[qx:year]-[qx:month]-[qx:day] [qx:hour]:[qx:minute]|"
                               "[qx:datetime]|[qx:correlation qx:newscount=2]<li>[qx:datetime]"
                               "</li>[/qx:correlation]"),
             "htm", false);
  EXPECT_EQ(page.errors(), "");
  const std::string text = read_file(site.root() / "news" / "sports" / "20050301" / "093005.htm");
  // The line breaks at both ends of the searched text make it the whole body between the header
  // line and the end, so stray output beside it would fail the test.
  EXPECT_NE(text.find("\r\n2005-3-1 9:30|2005-03-01 09:30|<li>2005-02-01 10:00</li>\r\n"),
            std::string::npos)
      << text;
}

TEST(ArticlePages, PageBarLinks) {
  PageSite site;
  auto page = site.page();
  // No News row is added here: the page text and file names come from the Article passed in. The
  // two markers give three files, the first without a number and the others with "-2" and "-3".
  pagination(page.desk(), PageSite::article("p1[qx:page]p2[qx:page]p3", "[qx:content]"), "htm",
             false);
  const auto folder = site.root() / "news" / "sports" / "20050301";
  const std::string head =
      "<!--Published Date:2005-03-01 09:30:05   Power by news.example-->\r\n<!--Content Start-->";
  // The total is the same on each of the three pages. What follows varies: the current number is
  // plain text, page 1 has no Previous and page 3 has no Next.
  const std::string bar =
      "<!--Content End--><!--Page Start--><p align=left>Total <font color=red><b>3</b></font> "
      "pages&nbsp;&nbsp;";
  EXPECT_EQ(read_file(folder / "093005.htm"),
            head + "p1" + bar +
                "1 <a href='093005-2.htm'>2</a> <a href='093005-3.htm'>3</a> <a "
                "href='093005-2.htm'>Next</a> "
                "</p><!--Page End-->\r\n");
  EXPECT_EQ(read_file(folder / "093005-2.htm"),
            head + "p2" + bar +
                "<a href='093005.htm'>Previous</a> <a href='093005.htm'>1</a> 2 <a "
                "href='093005-3.htm'>3</a> "
                "<a href='093005-3.htm'>Next</a> </p><!--Page End-->\r\n");
  EXPECT_EQ(read_file(folder / "093005-3.htm"),
            head + "p3" + bar +
                "<a href='093005-2.htm'>Previous</a> <a href='093005.htm'>1</a> <a "
                "href='093005-2.htm'>2</a> 3 "
                "</p><!--Page End-->\r\n");
  EXPECT_EQ(page.errors(), "");
}

// A page that failed half-way would be a page cut short: the old one stays.
TEST(ArticlePages, ADateThatIsNoDateLeavesTheOldPage) {
  PageSite site;
  const auto file = site.root() / "news" / "sports" / "20050301" / "093005.htm";
  // The fixture makes only news/sports, so the date folder has to exist before the old page can be
  // put in it.
  std::filesystem::create_directories(file.parent_path());
  testing::write_file(file, "old page");
  auto page = site.page();
  // The author tag stands before the year tag, so part of the template can be expanded before the
  // bad date is met. That is the situation in which a half-built page could replace the old one.
  Article article = PageSite::article("body", "[qx:author] [qx:year] [qx:navigation]");
  article.date = "soon";
  pagination(page.desk(), article, "htm", false);
  EXPECT_EQ(read_file(file), "old page");
  EXPECT_NE(page.errors().find("Routine : OrvoPronewssave.crht"), std::string::npos);
  // The error is reported in the response and counted on the desk; pagination itself returns
  // normally.
  EXPECT_EQ(page.desk().out().counts().pages_not_written, 1);
}

TEST(ArticlePages, RegenerationSplitsOnTheNormalisedBody) {
  PageSite site;
  auto page = site.page();
  // The marker is in upper case on purpose: the body splits only if the marker is recognised
  // whatever its case. The second file with its link back to the first proves the split.
  Article article = PageSite::article("one[QX:PAGE]two", "<p>[qx:content]</p>");
  // Backslashes in the stored folder must still lead to news/sports on disk.
  article.folder_path = "news\\sports\\";
  article.file_name = "111111";
  article.date_path = "20050302";
  repagination(page.desk(), {article, "shtml", false});
  const auto folder = site.root() / "news" / "sports" / "20050302";
  EXPECT_NE(read_file(folder / "111111.shtml").find("<p><!--Content Start-->one<!--Content End-->"),
            std::string::npos);
  EXPECT_NE(read_file(folder / "111111-2.shtml").find("<a href='111111.shtml'>Previous</a>"),
            std::string::npos);
}

TEST(Reupdatepageno, NumbersPagesOfTheExactChainInTheOrderArticlesWereAdded) {
  PageSite site;
  // All rows share one date, so only the order of adding can decide the page. With 20 to a page,
  // 45 rows fill pages 1 and 2 and leave five on page 3.
  for (int i = 0; i < 45; ++i)
    site.add_news("t" + std::to_string(i), "", "2005-03-01 00:00:00", "3,17");
  site.add_news("other", "", "2005-03-01 00:00:00", "3");
  // A number that the renumbering would not give to any of these rows, so a row that was skipped
  // or wrongly touched shows up.
  site.db().execute("UPDATE News SET PageNo = 9");
  auto page = site.page();
  reupdatepageno(page.desk(), "3,17", 20);
  std::vector<long> pages;
  for (auto c = site.db().query("SELECT PageNo FROM News ORDER BY NewsID"); !c.eof(); c.next())
    pages.push_back(static_cast<long>(c.field(0).integer()));
  // Rounds k / 20 up: k = 20 gives 39 / 20 = 1, k = 21 gives 40 / 20 = 2, k = 45 gives 64 / 20 =
  // 3.
  for (int k = 1; k <= 45; ++k) EXPECT_EQ(pages[static_cast<size_t>(k - 1)], (k + 19) / 20) << k;
  EXPECT_EQ(pages.back(), 9);  // another chain is left alone
}

}  // namespace
}  // namespace orvo::pages
