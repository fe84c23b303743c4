// Names that become paths, over whole requests: stored and submitted names
// that are not plain, and chains that are not a category's own, are refused
// with the action's failure box, and nothing is written or deleted.
#include <gtest/gtest.h>

#include "e2e/names_fixture.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;

TEST_F(NamesTest, ATopicsStoredFileNameNeverLeadsOutOfItsFolder) {
  // Counted from the folder special, topic 5 would be written beside the site root as
  // outside.html, and topic 6 over victim.html in the root.
  add_topic(5, "../../outside");
  add_topic(6, "../victim");
  add_topic(7, "fine");
  write_file(public_root() / "victim.html", "original");
  const fs::path outside = public_root().parent_path() / "outside.html";

  for (const char* topic : {"5", "6"}) {
    httplib::Params fields = article("ADD", "3,17");
    // Linking a new article to a topic is another way to reach the topic's page, so the stored
    // name must be refused here as well as in the rewrite below.
    fields.emplace("SpecialtyNewsID", topic);
    const std::string page = post(fields);
    EXPECT_TRUE(shows(page, "The special topic of the article no longer exists.")) << page;
  }
  // The good topic 7 comes first, so a rewrite that checked each name just before writing would
  // already have made fine.html.
  const std::string rewrite = post({{"result", "Specialty"},
                                    {"action", "rewrite"},
                                    {"SpecialtyID", "1"},
                                    {"DelID", "7"},
                                    {"DelID", "5"},
                                    {"DelID", "6"}});
  EXPECT_TRUE(shows(rewrite, "The special topic is incomplete")) << rewrite;

  EXPECT_FALSE(fs::exists(outside));
  EXPECT_EQ(read_file(public_root() / "victim.html"), "original");
  // One bad name stops the whole rewrite: the good topic's page is not written either.
  EXPECT_FALSE(fs::exists(public_root() / "special" / "fine.html"));
}

TEST_F(NamesTest, AModifyCannotWriteOverOrDeleteACategoryPage) {
  post(article("ADD", "3,17"));
  const std::string id = db.query("SELECT NewsID FROM News").field(0).text();
  const fs::path sports = public_root() / "news" / "sports";
  write_file(sports / "Index.htm", "sports index");
  write_file(sports / "Index_old.htm", "kept");
  write_file(public_root() / "news" / "Index.htm", "news index");
  // From news/sports, "." with "Index" is the category's own Index.htm, and ".." with "Index" is
  // the one of news above it. The last two cases have a plain date path and a bad file name: a
  // lone dot, and one ending in a tab.
  const struct {
    const char* date_path;
    const char* file_name;
  } cases[] = {{".", "Index"}, {"..", "Index"}, {"20040305", "."}, {"20040305", "0\t"}};
  for (const auto& c : cases) {
    httplib::Params fields = article("Modify", "3,17");
    // Title is already in the form, and emplace would only add a second value beside it.
    fields.erase("Title");
    fields.emplace("Title", "Changed");
    fields.emplace("NewsID", id);
    fields.emplace("DatePath", c.date_path);
    fields.emplace("FileName", c.file_name);
    const std::string page = post(fields);
    EXPECT_TRUE(shows(page, kFormRefused)) << c.date_path << " " << c.file_name << "\n" << page;
  }
  EXPECT_EQ(read_file(sports / "Index.htm"), "sports index");
  EXPECT_EQ(read_file(sports / "Index_old.htm"), "kept");
  EXPECT_EQ(read_file(public_root() / "news" / "Index.htm"), "news index");
  // The old title shows that the refusal came before the row was updated, not just before the page
  // was written.
  EXPECT_EQ(db.query("SELECT Title FROM News").field(0).text(), "Story");
  EXPECT_TRUE(fs::exists(sports / "20040305" / "093005.htm"));
}

TEST_F(NamesTest, AChainThatIsNotTheCategorysOwnMakesNoFolders) {
  // "17" lacks its parent, "8,17" names the wrong one, "3,3,3,3" and "3,17,17" repeat an id, "3,
  // 17" has a space and 99 doesn't exist. "8" is a proper chain, but its folder is "..".
  for (const char* chain : {"3,3,3,3", "17", "3,17,17", "8,17", "3, 17", "99", "8"}) {
    const std::string page = post(article("ADD", chain));
    EXPECT_TRUE(shows(page, kFormRefused)) << chain << "\n" << page;
  }
  EXPECT_EQ(count("SELECT count(*) FROM News"), 0);
  // These are folders that the repeated chains would make if each id were simply turned into its
  // folder name: "3,3" gives news/news and "3,17,17" gives news/sports/sports.
  EXPECT_FALSE(fs::exists(public_root() / "news" / "news"));
  EXPECT_FALSE(fs::exists(public_root() / "news" / "sports" / "sports"));
  EXPECT_FALSE(fs::exists(public_root() / "news" / "sports" / "20040305"));
  EXPECT_FALSE(fs::exists(public_root().parent_path() / "20040305"));

  // The same form with the right chain goes through, so the chain alone caused the refusals above.
  const std::string page = post(article("ADD", "3,17"));
  EXPECT_TRUE(shows(page, "The article has been added.")) << page;
}

TEST_F(NamesTest, ADeleteOfAnArticleWithStoredPathNamesTouchesNothing) {
  post(article("ADD", "3,17"));
  const std::string good = db.query("SELECT NewsID FROM News").field(0).text();
  // The row is inserted directly, and RETURNING hands back its id. Its names lead from news/sports
  // through ".." to news/Index.htm, the index page of the parent category.
  const std::string bad =
      db.query(
            "INSERT INTO News (CategoryID, Title, Content, InputDate, FileName, DatePath, "
            "PageNo, Auditing, InputUser) VALUES ('3,17', 'bad', 'x', '2004-03-05 09:30:05', "
            "'Index', '..', 1, -1, 'admin') RETURNING NewsID")
          .field(0)
          .text();
  write_file(public_root() / "news" / "Index.htm", "news index");
  // The good article is listed first, yet its row and page must survive: one bad name refuses the
  // whole delete before anything is removed.
  const std::string page = post({{"result", "exe"},
                                 {"exe", "del"},
                                 {"CategoryID", "3,17"},
                                 {"CategoryName", "Sports"},
                                 {"DelID", good},
                                 {"DelID", bad}});
  EXPECT_TRUE(shows(page, kFormRefused)) << page;
  EXPECT_EQ(read_file(public_root() / "news" / "Index.htm"), "news index");
  EXPECT_EQ(count("SELECT count(*) FROM News"), 2);
  EXPECT_TRUE(fs::exists(public_root() / "news" / "sports" / "20040305" / "093005.htm"));
}

}  // namespace
}  // namespace orvo::testing
