#include "pages/article_files.h"

#include <gtest/gtest.h>

#include "pages/article_pages.h"
#include "pages/page_fixture.h"
#include "pages/review_pages.h"
#include "support/site_check.h"

namespace orvo::pages {
namespace {

using orvo::testing::PageSite;
using orvo::testing::read_file;
using orvo::testing::write_file;

// A page writer read the row at news/sports/20050301/093005, then the row
// changed before the file went in: only a row that still puts the file there
// lets it in, and a dropped file leaves no temporary file behind.
TEST(ArticleFiles, APageGoesInOnlyWhileItsRowPutsItThere) {
  struct Case {
    const char* change;  // what happened to the row in between
    bool written;
  };
  const Case cases[] = {
      {"", true},
      {"DELETE FROM News", false},
      {"UPDATE News SET CategoryID = '3'", false},
      {"UPDATE News SET DatePath = '20050302'", false},
      {"UPDATE News SET FileName = '093006'", false},
      {"UPDATE News SET Title = 'changed'", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    PageSite site;
    const long id = site.add_news("Derby day", "", "2005-03-01 09:30:05", "3,17", true, "093005");
    if (*c.change) site.db().execute(c.change);
    const auto folder = site.root() / "news" / "sports" / "20050301";
    std::filesystem::create_directories(folder);
    auto page = site.page();
    // The writer's folder path as the regeneration has it, with either separator.
    const bool written = write_article_file(
        page.desk(), {std::to_string(id), "news\\sports\\", "20050301", "093005"},
        folder / "093005.htm", "<!--trailer-->", "<html></html>");
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(read_file(folder / "093005.htm"),
              c.written ? "<!--trailer-->\r\n<html></html>\r\n" : "");
    EXPECT_EQ(testing::temp_files_below(site.root()), std::vector<std::string>{});
  }
}

// A page writer built its page from version 0 of the row, then the row
// was written again before the file went in: a change of what the page
// shows drops the page (the writer of that change writes its own), any
// other write lets it in.
TEST(ArticleFiles, APageGoesInOnlyWhileItsRowIsOfTheVersionItWasBuiltFrom) {
  struct Case {
    const char* change;
    bool written;
  };
  const Case cases[] = {
      {"", true},
      {"UPDATE News SET Title = 'changed'", false},
      {"UPDATE News SET Content = 'changed'", false},
      {"UPDATE News SET sTitle = 'x', Author = 'y'", false},
      {"UPDATE News SET InputDate = '2005-03-01 09:30:06'", false},
      // the same value written again is a write of the page's columns too
      {"UPDATE News SET Keyword = Keyword", false},
      {"UPDATE News SET Click = Click + 1", true},
      {"UPDATE News SET PageNo = 3", true},
      {"UPDATE News SET Auditing = 0", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    PageSite site;
    const long id = site.add_news("Derby day", "", "2005-03-01 09:30:05", "3,17", true, "093005");
    ASSERT_EQ(site.db().query("SELECT RowVersion FROM News").field(0).text(), "0");
    if (*c.change) site.db().execute(c.change);
    const auto folder = site.root() / "news" / "sports" / "20050301";
    std::filesystem::create_directories(folder);
    auto page = site.page();
    const ArticlePlace built_from{std::to_string(id), "news/sports/", "20050301", "093005", "0"};
    EXPECT_EQ(write_article_file(page.desk(), built_from, folder / "093005.htm", "t", "p"),
              c.written);
    EXPECT_EQ(read_file(folder / "093005.htm"), c.written ? "t\r\np\r\n" : "");
    EXPECT_EQ(testing::temp_files_below(site.root()), std::vector<std::string>{});
  }
}

// The regeneration read the row, a Modify changed the title and wrote its
// page, then the regeneration's page and review page came: the Modify's page
// stays, and no review page of the old title is written.
TEST(ArticleFiles, ARegeneratedPageOfAnOlderRowLeavesTheNewerPage) {
  PageSite site;
  const long id = site.add_news("Derby day", "", "2005-03-01 09:30:05", "3,17", true, "093005");
  const auto folder = site.root() / "news" / "sports" / "20050301";
  std::filesystem::create_directories(folder);
  site.db().execute("UPDATE News SET Title = 'Derby night'");
  write_file(folder / "093005.htm", "the Modify's page");
  auto page = site.page();
  // The article page and the review page, as a regeneration that read the
  // row at `version` writes them.
  const auto write_both = [&](const std::string& title, const std::string& version) {
    Article article = PageSite::article("body", "[qx:title]");
    article.title = title;
    article.news_id = std::to_string(id);
    article.row_version = version;
    repagination(page.desk(), {article, "htm", false});
    recreatereview(page.desk(), 1, "news/sports/", "htm", "20050301", "093005", title,
                   std::to_string(id), version);
  };
  write_both("Derby day", "0");
  EXPECT_EQ(page.errors(), "");
  EXPECT_EQ(read_file(folder / "093005.htm"), "the Modify's page");
  EXPECT_FALSE(std::filesystem::exists(folder / "qx-093005-1.htm"));
  // Built from the row as it is now, both go in.
  const std::string now = site.db().query("SELECT RowVersion FROM News").field(0).text();
  write_both("Derby night", now);
  EXPECT_NE(read_file(folder / "093005.htm").find("Derby night"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(folder / "qx-093005-1.htm"));
}

TEST(ArticleFiles, AWriterThatKnowsNoRowWritesAsAnyPage) {
  PageSite site;
  const auto folder = site.root() / "news";
  std::filesystem::create_directories(folder);
  auto page = site.page();
  EXPECT_TRUE(write_article_file(page.desk(), {"", "news/", "x", "y"}, folder / "y.htm", "t", "p"));
  EXPECT_EQ(read_file(folder / "y.htm"), "t\r\np\r\n");
}

}  // namespace
}  // namespace orvo::pages
