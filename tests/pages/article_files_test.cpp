#include "pages/article_files.h"

#include <gtest/gtest.h>

#include "pages/page_fixture.h"
#include "support/site_check.h"

namespace orvo::pages {
namespace {

using orvo::testing::PageSite;
using orvo::testing::read_file;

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
    const bool written =
        write_article_file(*page.ctx, {std::to_string(id), "news\\sports\\", "20050301", "093005"},
                           folder / "093005.htm", "<!--trailer-->", "<html></html>");
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(read_file(folder / "093005.htm"),
              c.written ? "<!--trailer-->\r\n<html></html>\r\n" : "");
    EXPECT_EQ(testing::temp_files_below(site.root()), std::vector<std::string>{});
  }
}

TEST(ArticleFiles, AWriterThatKnowsNoRowWritesAsAnyPage) {
  PageSite site;
  const auto folder = site.root() / "news";
  std::filesystem::create_directories(folder);
  auto page = site.page();
  EXPECT_TRUE(write_article_file(*page.ctx, {"", "news/", "x", "y"}, folder / "y.htm", "t", "p"));
  EXPECT_EQ(read_file(folder / "y.htm"), "t\r\np\r\n");
}

}  // namespace
}  // namespace orvo::pages
