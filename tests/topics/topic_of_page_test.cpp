// A topic's page lists its own articles, whichever topic the request names.
#include <gtest/gtest.h>

#include "news/list_fixture.h"

namespace orvo::testing {
namespace {

// Two topics share one template that lists the articles of the page's topic, so their pages differ
// only by which topic was used.
class TopicOfPageTest : public ::testing::Test {
 protected:
  TopicOfPageTest() {
    for (const auto& [id, file] : {std::pair{1, "one"}, std::pair{3, "three"}})
      site.db().execute(
          "INSERT INTO SpecialtyNews (SpecialtyNewsID, SpecialtyID, Title, FileName, Content, "
          "InputDate) VALUES (?, 1, 'topic', ?, "
          "'[qx:loop qx:newstype=ztnews,qx:newscount=9][qx:title],[/qx:loop]', "
          "'2005-01-01 00:00:00')",
          {id, file});
  }
  // Reads the page from disk, so a test sees what the request really wrote.
  std::string topic_page(const std::string& file) const {
    return read_file(site.root() / "special" / (file + ".htm"));
  }
  ListSite site;
};

// The request moves one article from topic 3 to topic 1, and both pages must be rewritten: the old
// one to drop the article, the new one to gain it.
TEST_F(TopicOfPageTest, AModifyThatMovesAnArticleRewritesBothTopicsWithTheirOwnArticles) {
  const std::string moved = site.publish({.title = "Moved", .topic = 3});
  site.publish({.title = "Stays", .topic = 3, .file_name = "101010"});
  site.publish({.title = "Was in one", .topic = 1, .file_name = "111111"});
  const auto run = site.as("admin", {{"result", "Modify"},
                                     {"CategoryID", "3,17"},
                                     {"CategoryName", "Sports"},
                                     {"NewsID", moved},
                                     {"FileName", "093005"},
                                     {"DatePath", "20050301"},
                                     {"Title", "Moved"},
                                     {"Content", "body"},
                                     {"Auditing", "1"},
                                     {"OldSpecialtyNewsID", "3"},
                                     {"SpecialtyNewsID", "1"}});
  ASSERT_NE(run->response.body().find("The article has been changed."), std::string::npos)
      << run->response.body();
  // The request names topic 1 as SpecialtyNewsID, yet this page must list topic 3. The exact text
  // shows that "Moved" is gone and that nothing of topic 1 slipped in.
  EXPECT_EQ(topic_page("three"), "<!--Content Start-->Stays,\r\n<!--Content End-->\r\n");
  const std::string one = topic_page("one");
  // The page is checked by parts, which leaves the order of its two articles open.
  EXPECT_NE(one.find("Moved,"), std::string::npos) << one;
  EXPECT_NE(one.find("Was in one,"), std::string::npos) << one;
  EXPECT_EQ(one.find("Stays"), std::string::npos) << one;
}

}  // namespace
}  // namespace orvo::testing
