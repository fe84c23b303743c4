// A list page whose expansion failed is never written: the page the site
// had stays, and the desk counts it as not written. Here the list query
// fails (its table is gone, as a busy or broken database fails a statement).
#include <gtest/gtest.h>

#include <functional>

#include "pages/category_pages.h"
#include "pages/index_pages.h"
#include "pages/page_fixture.h"

namespace orvo::pages {
namespace {

namespace fs = std::filesystem;
using orvo::testing::PageSite;
using orvo::testing::read_file;

// The loop tag makes the page depend on a query of News, which is the statement the tests break.
constexpr const char* kList = "<ul>[qx:loop][qx:title][/qx:loop]</ul>";

CategoryPage list_page(long n) {
  return {kList, "news/sports/", "sports", "htm", n == 0 ? "Index" : "sports", n};
}

class FailedPagesTest : public ::testing::Test {
 protected:
  fs::path folder() const { return site.root() / "news" / "sports"; }
  // Each old page contains its own name, so a page left alone can be told from one overwritten or
  // swapped with its neighbour.
  void old_pages(const std::vector<std::string>& names) {
    fs::create_directories(folder());
    for (const std::string& name : names) testing::write_file(folder() / name, "old " + name);
  }
  PageSite site;
};

TEST_F(FailedPagesTest, AListQueryThatFailsLeavesTheOldPages) {
  // not_written counts files, not calls: writing new sub-page 3 also rewrites page 2, so one
  // failing query source costs two pages.
  const struct {
    const char* writer;
    std::function<void(publish::Desk&)> write;
    std::vector<std::string> pages;
    long not_written;
  } cases[] = {
      {"the index page",
       [](publish::Desk& d) { crcategoryindex(d, list_page(0), "3,17"); },
       {"Index.htm"},
       1},
      {"a new sub-page and the one before it",
       [](publish::Desk& d) { crcategoryindex(d, list_page(3), "3,17"); },
       {"sports_3.htm", "sports_2.htm"},
       2},
      {"a regenerated sub-page",
       [](publish::Desk& d) { recrcategoryindex(d, list_page(2), "3,17", 4); },
       {"sports_2.htm"},
       1},
  };
  // Renaming the table makes the list queries fail while the categories and settings stay
  // readable, so the writers get as far as expanding the list.
  site.db().execute("ALTER TABLE News RENAME TO NewsAway");
  for (const auto& c : cases) {
    // The old files are put in place again for each case, and must come back unchanged after the
    // writer has run.
    old_pages(c.pages);
    auto p = site.page();
    c.write(p.desk());
    // The failure is reported in the response, not thrown: the writer returns and the counts can
    // be read from the same desk.
    EXPECT_NE(p.errors().find(" Error "), std::string::npos) << c.writer;
    for (const std::string& name : c.pages)
      EXPECT_EQ(read_file(folder() / name), "old " + name) << c.writer;
    EXPECT_EQ(p.desk().out().counts().pages_not_written, c.not_written) << c.writer;
  }
}

TEST_F(FailedPagesTest, AParentPageWhoseListFailedStays) {
  // upparentcategory takes its template from the database, so the list has to be stored there
  // instead of passed in.
  site.db().execute("UPDATE Category SET CategoryIndexTemplet = ? WHERE CategoryID = 3", {kList});
  testing::write_file(site.root() / "news" / "Index.htm", "old parent");
  site.db().execute("ALTER TABLE News RENAME TO NewsAway");
  auto p = site.page({{"CategoryID", "3,17"}});
  upparentcategory(p.desk(), "3");
  EXPECT_EQ(read_file(site.root() / "news" / "Index.htm"), "old parent");
  EXPECT_EQ(p.desk().out().counts().pages_not_written, 1);
}

// Nothing failing, the same writers write as before and count nothing.
TEST_F(FailedPagesTest, PagesThatBuildAreWrittenAndNotCounted) {
  // The old text has no "<ul>", so finding one proves the file was replaced. A list that finds no
  // articles is no failure.
  old_pages({"sports_2.htm"});
  auto p = site.page();
  recrcategoryindex(p.desk(), list_page(2), "3,17", 4);
  EXPECT_EQ(p.errors(), "");
  EXPECT_NE(read_file(folder() / "sports_2.htm").find("<ul>"), std::string::npos);
  EXPECT_EQ(p.desk().out().counts().failures, 0);
  EXPECT_EQ(p.desk().out().counts().pages_not_written, 0);
}

}  // namespace
}  // namespace orvo::pages
