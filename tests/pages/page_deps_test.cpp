// What the page writers record of their pages: each list with its query and
// the sort key of its last row when full, the article whose page it is; the
// pages themselves as they are without a record; nothing on a desk that does
// not record.
#include "store/page_deps.h"

#include <gtest/gtest.h>

#include "pages/category_pages.h"
#include "pages/page_fixture.h"
#include "pages/review_pages.h"

namespace orvo::pages {
namespace {

namespace fs = std::filesystem;
using orvo::testing::PageSite;
using orvo::testing::read_file;
using store::page_deps::Dep;

// Reads the stored records back through the site's own database handle, and splits them into the
// lists a page depends on and the articles it shows. Records are stored under a key made of the
// page's kind and identity, such as "category:3,17:0".
class PageDepsTest : public ::testing::Test {
 protected:
  // The sort key a date-ordered list keeps of this article.
  std::string date_key(long id) {
    // The id after the date keeps keys distinct for articles with the same date. The date is read
    // back from the row, so the key has the form in which the database holds it.
    return site.db().query("SELECT InputDate FROM News WHERE NewsID = ?", {id}).field(0).text() +
           "|" + std::to_string(id);
  }
  std::vector<Dep> deps(const std::string& key) {
    return store::page_deps::of_page(site.db(), key);
  }
  // Its lists and its own rows, without the articles it shows.
  std::vector<Dep> lists(const std::string& key) {
    std::vector<Dep> out;
    // The records are a temporary copy that lives as long as the loop, so moving out of them is
    // fine.
    for (Dep& d : deps(key))
      if (d.kind != "shows") out.push_back(std::move(d));
    return out;
  }
  std::vector<std::string> shown(const std::string& key) {
    std::vector<std::string> out;
    for (const Dep& d : deps(key))
      if (d.kind == "shows") out.push_back(d.subject);
    return out;
  }
  PageSite site;
};

// Two lists of one category that differ only in their count. With three articles the first is full
// and the second is not.
constexpr const char* kTwoLists =
    "[qx:loop qx:categoryid=17,qx:newscount=2][qx:title]|[/qx:loop]"
    "[qx:loop qx:categoryid=17,qx:newscount=5][qx:title]|[/qx:loop]";

TEST_F(PageDepsTest, ACategoryIndexPageRecordsEachListWithItsLastSortKeyWhenFull) {
  site.add_news("old", "", "2005-03-01 00:00:00", "3,17", true, "1");
  const long middle = site.add_news("middle", "", "2005-03-02 00:00:00", "3,17", true, "2");
  site.add_news("new", "", "2005-03-03 00:00:00", "3,17", true, "3");
  const CategoryPage index{kTwoLists, "news/sports/", "sports", "htm", "Index", 0};
  const fs::path file = site.root() / "news" / "sports" / "Index.htm";

  auto plain = site.page();
  // Recording is set explicitly in both runs, and flush_deps is called in both, so the missing
  // records come from the setting and not from a flush left out.
  plain.desk().record_deps(false);
  crcategoryindex(plain.desk(), index, "3,17");
  plain.desk().flush_deps();
  const std::string unrecorded = read_file(file);
  EXPECT_TRUE(deps("category:3,17:0").empty());

  auto recorded = site.page();
  recorded.desk().record_deps(true);
  crcategoryindex(recorded.desk(), index, "3,17");
  recorded.desk().flush_deps();
  EXPECT_EQ(recorded.errors(), "");
  // Recording must not change the page itself by a single byte.
  EXPECT_EQ(read_file(file), unrecorded);
  const std::vector<Dep> d = lists("category:3,17:0");
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].kind, "list@c=3,17;w=1;p=0");
  // Lists run from newest to oldest, so a list of two ends at the middle article. A full list
  // keeps that key as its lower edge; one with room left keeps an empty key, since it has no such
  // edge.
  EXPECT_EQ(d[0].shown, date_key(middle));
  EXPECT_NE(d[0].subject.find("n=2"), std::string::npos) << d[0].subject;
  EXPECT_EQ(d[1].kind, d[0].kind);
  EXPECT_EQ(d[1].shown, "") << "three rows do not fill a list of five";
  // The kinds are equal, so only the subject, which carries the count, keeps the two lists apart.
  EXPECT_NE(d[0].subject, d[1].subject);
  // The first list meets 3 and 2, the second 3, 2 and 1; repeats are dropped at their later
  // meeting.
  EXPECT_EQ(shown("category:3,17:0"), (std::vector<std::string>{"3", "2", "1"}))
      << "each listed article once, in the order met";
}

TEST_F(PageDepsTest, AnArticlePageRecordsItsArticleAndItsRelatedListOnce) {
  site.add_news("City derby 1", "", "2005-03-05 00:00:00", "3,17", true, "1");
  const long second = site.add_news("City derby 2", "", "2005-03-04 00:00:00", "3,17", true, "2");
  site.add_news("City derby 3", "", "2005-03-03 00:00:00", "3,17", true, "3");
  // The marker splits the body in two and the template repeats the related list on both files, yet
  // both belong to the one key "article:42".
  Article article = PageSite::article(
      "p1[qx:page]p2", "[qx:content][qx:correlation qx:newscount=2][qx:title][/qx:correlation]");
  article.news_id = "42";
  auto page = site.page();
  page.desk().record_deps(true);
  pagination(page.desk(), article, "htm", false);
  page.desk().flush_deps();
  EXPECT_EQ(page.errors(), "");
  const std::vector<Dep> d = lists("article:42");
  ASSERT_EQ(d.size(), 2u) << "two pages list the same related articles";
  EXPECT_EQ(d[0], (Dep{"article", "42"}));
  EXPECT_EQ(d[1].kind, "related");
  // Two of the three matching articles are listed, newest first, so the list is full and its last
  // row is the second one.
  EXPECT_EQ(d[1].shown, date_key(second));
  EXPECT_EQ(shown("article:42").size(), 2u);
}

TEST_F(PageDepsTest, ARewriteReplacesTheOldRecord) {
  const long only = site.add_news("only", "", "2005-03-01 00:00:00", "3,17", true, "1");
  // A list of one is already full with a single article, so its record carries a sort key that
  // must change once a newer article takes the place.
  const CategoryPage index{"[qx:loop qx:categoryid=17,qx:newscount=1][qx:title][/qx:loop]",
                           "news/sports/",
                           "sports",
                           "htm",
                           "Index",
                           0};
  auto first = site.page();
  first.desk().record_deps(true);
  crcategoryindex(first.desk(), index, "3,17");
  first.desk().flush_deps();
  ASSERT_EQ(lists("category:3,17:0").size(), 1u);
  EXPECT_EQ(lists("category:3,17:0")[0].shown, date_key(only));

  const long newer = site.add_news("newer", "", "2005-03-02 00:00:00", "3,17", true, "2");
  auto second = site.page();
  second.desk().record_deps(true);
  // This template has no list at all. The flush must still clear what the first run stored, or the
  // page would go on counting as dependent on a list it no longer shows.
  crcategoryindex(second.desk(), {"none here", "news/sports/", "sports", "htm", "Index", 0},
                  "3,17");
  second.desk().flush_deps();
  EXPECT_TRUE(deps("category:3,17:0").empty());
  auto third = site.page();
  third.desk().record_deps(true);
  // Goes from no record to a new one, with the newer article as the last row and as the only one
  // shown.
  crcategoryindex(third.desk(), index, "3,17");
  third.desk().flush_deps();
  ASSERT_EQ(lists("category:3,17:0").size(), 1u);
  EXPECT_EQ(lists("category:3,17:0")[0].shown, date_key(newer));
  EXPECT_EQ(shown("category:3,17:0"), (std::vector<std::string>{std::to_string(newer)}));
}

TEST_F(PageDepsTest, AReviewPageRecordsItsArticleAndTheReviewCountItShows) {
  // The template shows the number of reviews, so the page depends on that count as well as on its
  // article.
  site.db().execute("UPDATE Config SET ReviewTemplet = '[QX:AllReviewCount]|[QX:Title]'");
  site.db().execute(
      "INSERT INTO News (NewsID, CategoryID, Title, InputDate, FileName, DatePath) "
      "VALUES (7, '3,17', 'Derby day', '2005-03-01 09:30:05', '093005', '20050301')");
  // Two reviews of article 7; their number is the "2" expected in the record at the end.
  site.db().execute(
      "INSERT INTO Review (NewsID, PageNo, ReviewName, ReviewContent, IP, InputDate) VALUES "
      "('7', 1, 'a', 'x', '10.0.0.1', '2005-03-02 08:00:00'), "
      "('7', 1, 'b', 'y', '10.0.0.2', '2005-03-03 08:00:00')");
  fs::create_directories(site.root() / "news" / "sports" / "20050301");
  auto page = site.page();
  page.desk().record_deps(true);
  recreatereview(page.desk(), 1, "news/sports/", "htm", "20050301", "093005", "Derby day", "7");
  page.desk().flush_deps();
  EXPECT_EQ(page.errors(), "");
  // The key names the article and the review page. The whole list is compared, so any further
  // record would fail the test.
  EXPECT_EQ(deps("review:7:1"), (std::vector<Dep>{{"article", "7"}, {"reviews", "7", "2"}}));
}

}  // namespace
}  // namespace orvo::pages
