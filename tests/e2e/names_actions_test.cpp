// Stored names that are not plain, met by the move, the regeneration run and
// the special-topic actions: each is refused and writes nothing outside the site.
#include <gtest/gtest.h>

#include "e2e/names_fixture.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;

// The article starts as a plain one in category 3,17 with its page on disk, so what the checks
// find afterwards is down to the refused move alone.
TEST_F(NamesTest, AMoveIntoACategoryWhoseFolderIsNotPlainMovesNothing) {
  post(article("ADD", "3,17"));
  // The query has no WHERE clause, so it takes the article just posted to be the first row of
  // News.
  const std::string id = db.query("SELECT NewsID FROM News").field(0).text();
  const std::string page = post({{"result", "exe"},
                                 {"exe", "move"},
                                 {"CategoryID", "3,17"},
                                 {"CategoryName", "Sports"},
                                 {"DelID", id},
                                 {"NewCategory", "8"}});
  EXPECT_TRUE(shows(page, kFormRefused)) << page;
  // Row and page file are checked separately, because a refusal that came after either had already
  // changed would leave the two disagreeing.
  EXPECT_EQ(db.query("SELECT CategoryID FROM News").field(0).text(), "3,17");
  EXPECT_TRUE(fs::exists(public_root() / "news" / "sports" / "20040305" / "093005.htm"));
  // A folder name that climbs out of the site would put the article's date folder beside the
  // public folder.
  EXPECT_FALSE(fs::exists(public_root().parent_path() / "20040305"));
}

TEST_F(NamesTest, TheRegenerationRunWritesNoPageOfABadNameOutsideItsFolder) {
  // Rows go straight into the table, so the names reach the run without passing through the add
  // form. The lambda takes the date path before the file name, but the values are bound in column
  // order, file name first; swapping them would test the wrong name.
  const auto stored = [&](const char* chain, const char* date_path, const char* file_name) {
    db.execute(
        "INSERT INTO News (CategoryID, Title, Content, InputDate, FileName, DatePath, PageNo, "
        "Auditing, InputUser) VALUES (?, 'story', 'x', '2004-03-05 09:30:05', ?, ?, 1, -1, "
        "'admin')",
        {chain, file_name, date_path});
  };
  // Both names of this row are plain, so only the folder of category 8 can be at fault.
  stored("8", "20040305", "093005");
  // From news/sports below the public folder, three steps up end in its parent: the page would
  // become escaped.htm there, which is checked below.
  stored("3,17", "../../..", "escaped");
  stored("3,17", "20040305", "101010");

  // With category 8 as the only choice, the answer is the one for a run without a category.
  const std::string refused = post({{"result", "Ref"}, {"CategoryID", "8"}, {"reType", "15"}});
  EXPECT_TRUE(shows(refused, "Choose at least one category to regenerate.")) << refused;
  EXPECT_FALSE(shows(refused, "showpro"));
  EXPECT_FALSE(fs::exists(public_root().parent_path() / "20040305"));

  const std::string run = post({{"result", "Ref"}, {"CategoryID", "17"}, {"reType", "15"}});
  // The refused article is a failure of the run, which then does not say it finished.
  EXPECT_FALSE(shows(run, "The regeneration has finished.")) << run;
  EXPECT_TRUE(shows(run, "Failures: 2.")) << run;
  // The page escapes the quotes around the name, so the expected text holds &#39; in their place.
  EXPECT_TRUE(shows(run, "DatePath &#39;../../..&#39; is not a plain name")) << run;
  EXPECT_FALSE(fs::exists(public_root().parent_path() / "escaped.htm"));
  EXPECT_FALSE(fs::exists(public_root().parent_path() / "qx-escaped-1.htm"));
  // The other article of the category is written as always.
  EXPECT_TRUE(fs::exists(public_root() / "news" / "sports" / "20040305" / "101010.htm"));
  // An article written in full has both files, NAME.htm and qx-NAME-1.htm, which is why both were
  // looked for under the escaped name too.
  EXPECT_TRUE(fs::exists(public_root() / "news" / "sports" / "20040305" / "qx-101010-1.htm"));
}

TEST_F(NamesTest, TopicActionsRefuseFoldersAndFileNamesThatAreNotPlain) {
  // Each category has one bad part only: 2 has a folder that climbs but a plain extension, 3 a
  // plain folder but an extension with a path in it. A check of just one of them would let the
  // other through.
  db.execute(
      "INSERT INTO SpecialtyCategory (SpecialtyID, SpecialtyPath, FileExt) VALUES (2, '..', "
      "'html'), (3, 'special', '../x')");
  for (const char* action : {"add", "modify"})
    for (const char* category : {"2", "3"}) {
      const std::string page = post({{"result", "Specialty"},
                                     {"action", action},
                                     {"SpecialtyID", category},
                                     {"SpecialtyNewsID", "1"},
                                     {"Title", "t"},
                                     {"FileName", "victim"},
                                     {"ReviewTemplet", "new page"}});
      EXPECT_TRUE(shows(page, "The special topic is incomplete")) << action << " " << category;
    }
  // No row may be left by the four refused posts; the count of 2 at the end relies on this too.
  EXPECT_EQ(count("SELECT count(*) FROM SpecialtyNews"), 0);

  add_topic(5, "kept");
  // From the folder special, ../victim with the extension html leads to victim.html in the public
  // folder, the file written next.
  add_topic(6, "../victim");
  write_file(public_root() / "victim.html", "original");
  write_file(public_root() / "special" / "kept.html", "kept page");
  // The plain topic comes first in the list. Its page and row must survive as well, so one bad
  // name refuses the whole deletion, not just its own entry.
  const std::string del = post({{"result", "Specialty"},
                                {"action", "del"},
                                {"SpecialtyID", "1"},
                                {"DelID", "5"},
                                {"DelID", "6"}});
  EXPECT_TRUE(shows(del, "The special topic is incomplete")) << del;
  EXPECT_EQ(read_file(public_root() / "victim.html"), "original");
  EXPECT_EQ(read_file(public_root() / "special" / "kept.html"), "kept page");
  EXPECT_EQ(count("SELECT count(*) FROM SpecialtyNews"), 2);
}

}  // namespace
}  // namespace orvo::testing
