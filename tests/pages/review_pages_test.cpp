/*
 * Checks the review pages of an article as files on disk. createreview writes the first page for a
 * newly stored article, while recreatereview writes a given page again from the Review rows. Each
 * test first puts its own template into Config, since the page is made from it, and creates the
 * dated folder before the writer runs. Expected texts include the comment line at the top and the
 * line end at the bottom.
 */
#include "pages/review_pages.h"

#include <gtest/gtest.h>

#include "pages/page_fixture.h"

namespace orvo::pages {
namespace {

using orvo::testing::PageSite;
using orvo::testing::read_file;

// The row of the article whose review pages the regeneration tests write.
void add_article_7(PageSite& site) {
  // The file name and date folder equal the arguments the tests pass to recreatereview, and 7 is
  // the NewsID their Review rows carry. A test that changes one has to change the other.
  site.db().execute(
      "INSERT INTO News (NewsID, CategoryID, Title, InputDate, FileName, DatePath) "
      "VALUES (7, '3,17', 'Derby day', '2005-03-01 09:30:05', '093005', '20050301')");
}

TEST(ReviewPages, TheReviewPageOfANewArticle) {
  PageSite site;
  site.db().execute(
      "UPDATE Config SET ReviewTemplet = "
      "'[QX:Title]|[qx:allreviewcount]|[qx:loop]<li>[QX:ReviewName][/qx:loop]|"
      "[qx:newspath]|[qx:nextpage]|[qx:ascendpage]|[qx:review]R[/qx:review]'");
  site.add_news("Derby day", "", "2005-03-01 09:30:05", "3,17", true, "093005");
  // The request's title has blanks round it and the stored one has none; the page has to show it
  // without them. With no reviews the count is 0, the loop leaves nothing, and next and ascend
  // both name the page itself.
  auto page = site.page({{"CategoryID", "3,17"}, {"Title", "  Derby day "}});
  std::filesystem::create_directories(site.root() / "news" / "sports" / "20050301");
  Article article = PageSite::article("", "");
  createreview(page.desk(), article, "htm", "Derby day");
  EXPECT_EQ(page.errors(), "");
  EXPECT_EQ(read_file(site.root() / "news" / "sports" / "20050301" / "qx-093005-1.htm"),
            "<!--Published Date:2005-03-01 09:30:05   Power by news.example-->\r\n"
            "Derby day|0||093005.htm|qx-093005-1.htm|qx-093005-1.htm|<!--Review Start--><form "
            "name=PostReview "
            "method=post action='http://news.example/add-review.asp'>R<input type=hidden "
            "Name=NewsID value=1></form>"
            "<!--Review End-->\r\n");
}

// The article just stored names its own row: no look-up by title and file
// name, which would find the newer article of the same names.
TEST(ReviewPages, TheReviewPageOfANewArticleNamesThatArticle) {
  PageSite site;
  site.db().execute("UPDATE Config SET ReviewTemplet = '[qx:review]R[/qx:review]'");
  const long own = site.add_news("Derby day", "", "2005-03-01 09:30:05", "3,17", true, "093005");
  site.add_news("Derby day", "", "2005-03-01 09:30:05", "3", true, "093005");
  auto page = site.page({{"CategoryID", "3,17"}, {"Title", "Derby day"}});
  Article article = PageSite::article("", "");
  article.news_id = std::to_string(own);
  std::filesystem::create_directories(site.root() / "news" / "sports" / "20050301");
  createreview(page.desk(), article, "htm", "Derby day");
  // The bracket after the number makes the match exact: without it, a value of 1 would also be
  // found in 12.
  EXPECT_NE(read_file(site.root() / "news" / "sports" / "20050301" / "qx-093005-1.htm")
                .find("Name=NewsID value=" + std::to_string(own) + ">"),
            std::string::npos);
}

TEST(ReviewPages, ARegeneratedPageListsOnePageOfEscapedReviews) {
  PageSite site;
  site.db().execute(
      "UPDATE Config SET ReviewTemplet = "
      "'[QX:AllReviewCount]|[qx:LOOP]<li>[QX:ReviewName]@[qx:reviewip]: "
      "[QX:Content] [QX:Year]-[QX:Month]-[qx:day] "
      "[QX:Hour] [qx:DateTime]</li>[/QX:Loop]|[QX:Newspath]|[QX:NextPage]|"
      "[QX:AscendPage]|[QX:Title]'");
  // Three rows belong to page 1 of article 7, but the page lists two, newest first, so the oldest
  // drops off. The count of 4 takes in the article's row on page 2 as well, and that row is also
  // why next names qx-093005-2.htm. The row of article 8 counts nowhere.
  site.db().execute(
      "INSERT INTO Review (NewsID, PageNo, ReviewName, ReviewContent, IP, InputDate) VALUES "
      "('7', 1, 'old', 'first', '10.0.0.1', '2005-03-02 08:00:00'), "
      "('7', 1, '<script>x</script>', 'a & b', '10.0.0.2', '2005-03-04 09:00:00'), "
      "('7', 1, 'mid', '\"quoted\"', '10.0.0.3', '2005-03-03 10:00:00'), "
      "('7', 2, 'later page', 'x', '10.0.0.4', '2005-03-05 10:00:00'), "
      "('8', 1, 'other article', 'x', '10.0.0.5', '2005-03-05 10:00:00')");
  add_article_7(site);
  std::filesystem::create_directories(site.root() / "news" / "sports" / "20050301");
  auto page = site.page();
  // The category path comes with backslashes here and with slashes in the other tests; both have
  // to lead to news/sports.
  recreatereview(page.desk(), 1, "news\\sports\\", "htm", "20050301", "093005", "Derby day", "7");
  EXPECT_EQ(page.errors(), "");
  // Month, day and hour come out without leading zeros, as in 2005-3-4 9, while the full date and
  // time keeps the zeros and leaves out the seconds.
  EXPECT_EQ(
      read_file(site.root() / "news" / "sports" / "20050301" / "qx-093005-1.htm"),
      "<!--Published Date:2005-03-01 09:30:05   Power by OrvoPro-->\r\n"
      "4|<li>&lt;script&gt;x&lt;/script&gt;@10.0.0.2: a &amp; b 2005-3-4 9 2005-03-04 09:00</li>"
      "<li>mid@10.0.0.3: &quot;quoted&quot; 2005-3-3 10 2005-03-03 10:00</li>|"
      "http://news.example/news/sports/20050301/"
      "093005.htm|qx-093005-2.htm|qx-093005-1.htm|Derby day\r\n");
}

// "Next" names the following review page only while reviews are shown on
// it; the last page names itself.
TEST(ReviewPages, NextLeadsToAPageThatIsThere) {
  const struct {
    const char* reviews;  // the rows' (PageNo, Auditing), "" for none
    long page;
    const char* next;
  } cases[] = {
      {"", 1, "qx-093005-1.htm"},
      {"(1, -1), (1, -1)", 1, "qx-093005-1.htm"},
      {"(1, -1), (2, -1)", 1, "qx-093005-2.htm"},
      {"(1, -1), (2, -1)", 2, "qx-093005-2.htm"},
      {"(1, -1), (2, 0)", 1, "qx-093005-1.htm"},  // a held review makes no page
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.reviews) + " page " + std::to_string(c.page));
    PageSite site;
    site.db().execute("UPDATE Config SET ReviewTemplet = '[QX:NextPage]'");
    // An empty list would leave VALUES without a row, which is not valid SQL, so the case without
    // reviews skips the insert.
    if (*c.reviews)
      site.db().execute(std::string("INSERT INTO Review (PageNo, Auditing, NewsID, ReviewName, "
                                    "ReviewContent, IP, InputDate) SELECT column1, column2, '7', "
                                    "'n', 'c', 'ip', '2005-03-02 08:00:00' FROM (VALUES ") +
                        c.reviews + ") AS v");
    add_article_7(site);
    std::filesystem::create_directories(site.root() / "news" / "sports" / "20050301");
    auto page = site.page();
    recreatereview(page.desk(), c.page, "news/sports/", "htm", "20050301", "093005", "T", "7");
    EXPECT_EQ(page.errors(), "");
    EXPECT_EQ(read_file(site.root() / "news" / "sports" / "20050301" /
                        ("qx-093005-" + std::to_string(c.page) + ".htm")),
              "<!--Published Date:2005-03-01 09:30:05   Power by OrvoPro-->\r\n" +
                  std::string(c.next) + "\r\n");
  }
}

TEST(ReviewPages, ANullReviewFieldLeavesTheOldPage) {
  PageSite site;
  site.db().execute("UPDATE Config SET ReviewTemplet = '[QX:Loop][QX:Content][/QX:Loop]'");
  // ReviewName is NULL although the template shows only the content, so a field no tag asks for is
  // enough to fail the page. The text already in the file shows that nothing was written over it.
  site.db().execute(
      "INSERT INTO Review (NewsID, PageNo, ReviewName, ReviewContent, IP, InputDate) VALUES "
      "('7', 1, NULL, 'x', 'ip', '2005-03-02 08:00:00')");
  add_article_7(site);
  const auto file = site.root() / "news" / "sports" / "20050301" / "qx-093005-1.htm";
  std::filesystem::create_directories(file.parent_path());
  testing::write_file(file, "old page");
  auto page = site.page();
  recreatereview(page.desk(), 1, "news/sports/", "htm", "20050301", "093005", "T", "7");
  EXPECT_EQ(read_file(file), "old page");
  // The error text names the routine recrreview, not recreatereview; a search for failures needs
  // that spelling.
  EXPECT_NE(page.errors().find("Routine : OrvoPronewssave.recrreview"), std::string::npos);
}

}  // namespace
}  // namespace orvo::pages
