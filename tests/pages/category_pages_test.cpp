/*
 * Checks the writers of category index pages, their numbered sub-pages, parent category pages and
 * the site's front page. Tests put templates either in a CategoryPage or CategoryTurn or in the
 * database, run one writer on a fresh request's desk, and compare the files written under the site
 * root. Sub-pages count upwards, the highest number being the newest, so "next" leads to a lower
 * number and "ascend" to a higher one. Several tests delete earlier output first, so that a file's
 * presence proves that the last call wrote it.
 */
#include "pages/category_pages.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "pages/index_pages.h"
#include "pages/page_fixture.h"

namespace orvo::pages {
namespace {

namespace fs = std::filesystem;
using orvo::testing::PageSite;
using orvo::testing::read_file;

// Comes first in the expected text of the pages here, before the expanded template, and ends with
// the only CRLF that is compared.
constexpr const char* kTrailer =
    "<!--Published Date:2005-03-01 09:30:05   Power by news.example-->\r\n";

std::string sub(int n) {
  return "http://news.example/news/sports/sports_" + std::to_string(n) + ".htm";
}

// Gives each test its own site plus shortcuts into the sports folder, where the sub-pages land.
class CategoryPagesTest : public ::testing::Test {
 protected:
  fs::path folder() const { return site.root() / "news" / "sports"; }
  std::string page(const std::string& name) const { return read_file(folder() / name); }
  // Page 0 stands for the index page and so takes the file name "Index"; other numbers give
  // sub-pages named after the category. The template holds just the two links, so a page's text
  // shows directly where they lead.
  CategoryPage links(long n) const {
    return {"[qx:nextpage]|[qx:ascendpage]",
            "news/sports/",
            "sports",
            "htm",
            n == 0 ? "Index" : "sports",
            n};
  }
  PageSite site;
};

TEST_F(CategoryPagesTest, TheNewestSubPageAndTheOneBeforeIt) {
  // Writing page n also rewrites page n - 1, whose upward link can now lead to n. For n = 5, page
  // 5 links to 4 and, being the newest, to itself, while page 4 links to 3 and 5. Page 1 has
  // nothing below it and links to itself. The index page leaves both links empty.
  const struct {
    long n;
    std::map<std::string, std::string> files;
  } cases[] = {
      {1, {{"sports_1.htm", sub(1) + "|" + sub(1)}}},
      {2, {{"sports_2.htm", sub(1) + "|" + sub(2)}, {"sports_1.htm", sub(1) + "|" + sub(2)}}},
      {5, {{"sports_5.htm", sub(4) + "|" + sub(5)}, {"sports_4.htm", sub(3) + "|" + sub(5)}}},
      {0, {{"Index.htm", "|"}}},
  };
  for (const auto& c : cases) {
    // The folder is emptied before each case because the loop below treats whatever it finds there
    // as written by this case.
    for (const auto& entry : fs::directory_iterator(folder())) fs::remove(entry.path());
    auto p = site.page();
    crcategoryindex(p.desk(), links(c.n), "3,17");
    EXPECT_EQ(p.errors(), "");
    size_t written = 0;
    for (const auto& entry : fs::directory_iterator(folder())) {
      const std::string name = entry.path().filename().string();
      // The index page's feed is the feeds' test's concern.
      if (c.n == 0 && name == "rss.xml") continue;
      ++written;
      ASSERT_TRUE(c.files.count(name)) << "page " << c.n << " wrote " << name;
      EXPECT_EQ(read_file(entry.path()), kTrailer + c.files.at(name)) << name;
    }
    // Together with the name check in the loop this makes the set of files exact: no unexpected
    // file and none missing.
    EXPECT_EQ(written, c.files.size()) << "page " << c.n;
  }
}

TEST_F(CategoryPagesTest, RegeneratedPagesLinkUpToTheLastPage) {
  // The upward link is n + 1 but stops at the last page: 7 of 9 gives 8, 7 of 7 gives 7. The
  // downward link stops at 1.
  const struct {
    long n;
    long last;
    std::string links;
  } cases[] = {{7, 7, sub(6) + "|" + sub(7)},
               {7, 9, sub(6) + "|" + sub(8)},
               {1, 1, sub(1) + "|" + sub(1)},
               {1, 3, sub(1) + "|" + sub(2)}};
  for (const auto& c : cases) {
    auto p = site.page();
    CategoryPage page = links(c.n);
    page.templ += "|[qx:more]|[qx:navigation]";
    recrcategoryindex(p.desk(), page, "3,17", c.last);
    // The local variable page hides the fixture's method of that name, hence this->. The [qx:more]
    // part names the last page, not the one being written: page 7 of 9 gives sports_9.htm.
    EXPECT_EQ(this->page("sports_" + std::to_string(c.n) + ".htm"),
              kTrailer + c.links + "|sports_" + std::to_string(c.last) +
                  ".htm|<a href='http://www.example'>首页</a> > <a "
                  "href='http://news.example/news\\index.htm'> News</a> > "
                  "Sports")
        << c.n << " of " << c.last;
  }
}

TEST_F(CategoryPagesTest, ARegenerationWritesThePagesItsTypesName) {
  for (int i = 0; i < 4; ++i) site.add_news("t", "", "2005-03-01 00:00:00");
  // Spreads four articles over pages 1 to 4. By the category's page size of 20 they would all fit
  // on one, so the four files expected below follow from the stored PageNo.
  site.db().execute("UPDATE News SET PageNo = NewsID");
  const CategoryTurn turn{"3,17", "news/sports/", "sports", "htm", "index", "sub [qx:nextpage]"};
  auto both = site.page();
  // Type 2 writes the index page and type 3 the sub-pages, as the second run with "3" alone shows.
  reupcategoryindex(both.desk(), turn, "2,3");
  EXPECT_EQ(page("Index.htm"), std::string(kTrailer) + "index");
  for (int n = 1; n <= 4; ++n)
    EXPECT_EQ(page("sports_" + std::to_string(n) + ".htm"),
              kTrailer + std::string("sub ") + sub(n > 1 ? n - 1 : 1));
  EXPECT_FALSE(fs::exists(folder() / "sports_5.htm"));

  // Without this the index page of the first run would still be there and the check below would
  // prove nothing.
  fs::remove(folder() / "Index.htm");
  auto subs = site.page();
  reupcategoryindex(subs.desk(), turn, "3");
  EXPECT_FALSE(fs::exists(folder() / "Index.htm"));
}

TEST_F(CategoryPagesTest, ParentCategoryPages) {
  // Category 8 lies below 3, and 21 below 8, so the request's chain 3,8,21 has two parents whose
  // pages may be rewritten. The shtml extension shows that each page takes its own category's
  // FileExt.
  site.db().execute(
      "INSERT INTO Category (CategoryID, CategoryParent, CategoryPath, CategoryName, FileExt, "
      "CategoryIndexTemplet) "
      "VALUES (8, '3', 'eight', 'Eight', 'shtml', 'eight [qx:navigation]'), (21, '3,8', 'tw', "
      "'TW', 'htm', 'x')");
  site.db().execute("UPDATE Category SET CategoryIndexTemplet = 'news' WHERE CategoryID = 3");
  fs::create_directories(site.root() / "news" / "eight" / "tw");

  auto direct = site.page({{"CategoryID", "3,8,21"}});
  // Only the listed parents are written: "8" leaves the page of category 3 alone, although it is
  // in the chain as well.
  upparentcategory(direct.desk(), "8");
  EXPECT_EQ(read_file(site.root() / "news" / "eight" / "Index.shtml"),
            std::string(kTrailer) +
                "eight <a href='http://www.example'>首页</a> > <a "
                "href='http://news.example/news\\index.htm'> News</a> > Eight");
  EXPECT_FALSE(fs::exists(site.root() / "news" / "Index.htm"));

  auto listed = site.page({{"CategoryID", "3,8,21"}});
  fs::remove(site.root() / "news" / "eight" / "Index.shtml");
  upparentcategory(listed.desk(), "3,8");
  EXPECT_EQ(read_file(site.root() / "news" / "Index.htm"), std::string(kTrailer) + "news");
  EXPECT_TRUE(fs::exists(site.root() / "news" / "eight" / "Index.shtml"));

  // An empty list of parents is valid input and must pass without an error line.
  auto none = site.page({{"CategoryID", "3"}});
  upparentcategory(none.desk(), "");
  EXPECT_EQ(none.errors(), "");
}

TEST_F(CategoryPagesTest, TheSiteIndexPage) {
  const fs::path index = site.root() / "index.htm";
  // The path is stored with spaces around it, which the writers have to trim before opening the
  // file. AtUp = 0 switches off upindex but not reupindex.
  site.db().execute(
      "INSERT INTO IndexManage (IndexPath, IndexTemplet, AtUp) VALUES (?, 'front [qx:more]', 0)",
      {"  " + index.string() + " "});
  auto off = site.page();
  upindex(off.desk());
  EXPECT_FALSE(fs::exists(index));
  auto always = site.page();
  reupindex(always.desk());
  EXPECT_EQ(read_file(index), std::string(kTrailer) + "front _.");
  EXPECT_EQ(always.errors(), "");

  // -1 is the stored yes. The two writers also treat [qx:more] differently: upindex leaves the tag
  // as it stands, where reupindex has turned it into "_.".
  site.db().execute("UPDATE IndexManage SET AtUp = -1, IndexTemplet = 'front [qx:more]'");
  auto on = site.page();
  upindex(on.desk());
  EXPECT_EQ(read_file(index), std::string(kTrailer) + "front [qx:more]");

  // The folder does not exist, so the file cannot be created. upindex then ends the whole request
  // by throwing, after it has put a page with a way back into the response.
  site.db().execute("UPDATE IndexManage SET IndexPath = ?",
                    {(site.root() / "missing" / "index.htm").string()});
  auto missing = site.page();
  EXPECT_THROW(upindex(missing.desk()), EndOfRequest);
  EXPECT_NE(missing.errors().find("history.back()"), std::string::npos);
}

}  // namespace
}  // namespace orvo::pages
