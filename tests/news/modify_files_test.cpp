// A change of an article over HTTP rewrites and removes the files of that
// article alone, and its pages are never all gone at once.
#include <gtest/gtest.h>

#include "news/news_site.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;

// Adds nothing to its base; the name only groups these tests. Each one gets its own site, so the
// file names, which come from the clock, start again at 20040305/093005 every time.
class ModifyFilesTest : public NewsSite {};

TEST_F(ModifyFilesTest, AChangeThatNamesAnotherArticlesFilesIsRefusedAndNothingChanges) {
  const std::string mine = add("writer", "Mine", "my body");
  // Moving the clock between the two adds gives the second article another folder and name,
  // 20040306/100000.htm instead of 20040305/093005.htm.
  clock.set(LocalTime{2004, 3, 6, 10, 0, 0});
  const std::string theirs = add("other", "Theirs", "their body");
  // Another category whose article has the same names as mine.
  db.execute(
      "INSERT INTO Category (CategoryID, CategoryParent, CategoryPath, CategoryName, FileExt, "
      "PageSize, NewsTemplet) VALUES (18, '3', 'arts', 'Arts', 'htm', 20, '[qx:title]')");
  const fs::path arts_page = site.paths().site_root / "news" / "arts" / "20040305" / "093005.htm";
  fs::create_directories(arts_page.parent_path());
  // This row has the same date folder and file name as the writer's article, so only the category
  // chain tells the two apart.
  db.execute(
      "INSERT INTO News (CategoryID, Title, Content, InputDate, FileName, DatePath, InputUser) "
      "VALUES ('3,18', 'Arts', 'x', '2004-03-05 09:30:05', '093005', '20040305', 'other')");
  write_file(arts_page, "arts page");
  const std::string their_page = read_file(folder("20040306") / "100000.htm");

  // The rows change the date, the file name or the chain, alone or together. A check that compares
  // just one of these would let another row through.
  const struct {
    const char* what;
    const char *chain, *date_path, *file_name;
  } cases[] = {
      {"their date and file name", "3,17", "20040306", "100000"},
      {"their date", "3,17", "20040306", "093005"},
      {"their file name", "3,17", "20040305", "100000"},
      {"the other category", "3,18", "20040305", "093005"},
  };
  for (const auto& c : cases) {
    httplib::Params form = article("Modify", "Changed", "changed body");
    // The form is a multimap, so adding a second CategoryID without erasing the first would send
    // both values.
    form.erase("CategoryID");
    form.emplace("CategoryID", c.chain);
    form.emplace("NewsID", mine);
    form.emplace("DatePath", c.date_path);
    form.emplace("FileName", c.file_name);
    const std::string page = post("writer", form);
    EXPECT_NE(page.find("The article form is incomplete"), std::string::npos) << c.what << page;
    EXPECT_EQ(page.find("has been changed"), std::string::npos) << c.what;
    EXPECT_EQ(read_file(folder("20040306") / "100000.htm"), their_page) << c.what;
    EXPECT_EQ(read_file(arts_page), "arts page") << c.what;
    EXPECT_EQ(stored(mine, "Title").text(), "Mine") << c.what;
    EXPECT_EQ(stored(theirs, "Title").text(), "Theirs") << c.what;
    // The writer's own page must also keep its old text, which shows that the refusal comes before
    // any page is rewritten.
    EXPECT_NE(read_file(folder() / "093005.htm").find("my body"), std::string::npos) << c.what;
  }
  // Its own names change it.
  EXPECT_NE(post("writer", change(mine, "Changed", "changed body")).find("has been changed"),
            std::string::npos);
  // The same user and text succeed with the right names, so the refusals above are due to the
  // names and not to the rest of the form.
  EXPECT_NE(read_file(folder() / "093005.htm").find("changed body"), std::string::npos);
}

TEST_F(ModifyFilesTest, PagesTheNewBodyNoLongerHasGoAfterItsPagesAreWritten) {
  const std::string id = add("writer", "Three", "one[qx:page]two[qx:page]three");
  // Same base name with another extension: the change is expected to remove it along with the
  // surplus pages.
  write_file(folder() / "093005.html", "under the old extension");
  // This name starts with 093005 too, but has no hyphen before the extra digit. Removing files by
  // a bare prefix would delete it.
  write_file(folder() / "0930051.htm", "not one of its pages");
  const std::string page = post("writer", change(id, "Two", "uno[qx:page]dos"));
  EXPECT_NE(page.find("has been changed"), std::string::npos) << page;
  EXPECT_NE(read_file(folder() / "093005.htm").find("uno"), std::string::npos);
  EXPECT_NE(read_file(folder() / "093005-2.htm").find("dos"), std::string::npos);
  // Three pages became two, so page 3 is not overwritten by the new body and has to be removed.
  EXPECT_FALSE(fs::exists(folder() / "093005-3.htm"));
  EXPECT_FALSE(fs::exists(folder() / "093005.html"));
  EXPECT_TRUE(fs::exists(folder() / "0930051.htm"));
  EXPECT_TRUE(fs::exists(folder() / "qx-093005-1.htm"));  // the review page stays
}

TEST_F(ModifyFilesTest, WhenTheNewPagesCannotBeWrittenTheOldOnesStay) {
  const std::string id = add("writer", "Kept", "one[qx:page]two");
  // The split by size fails before any page is written: what a crash
  // between storing the change and writing its pages leaves.
  db.execute("UPDATE Config SET WordSize = 0");
  const std::string page = post("writer", change(id, "Unsplit", "a body without markers"));
  EXPECT_NE(page.find("Routine : OrvoPronewssave.pagination"), std::string::npos) << page;
  // The row already holds the new title while the files still show the old text, so storing comes
  // before writing and removal comes last.
  EXPECT_EQ(stored(id, "Title").text(), "Unsplit");
  EXPECT_NE(read_file(folder() / "093005.htm").find("one"), std::string::npos);
  EXPECT_NE(read_file(folder() / "093005-2.htm").find("two"), std::string::npos);
}

}  // namespace
}  // namespace orvo::testing
