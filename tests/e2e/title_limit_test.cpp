// Titles are limited to 255 characters (code points) on ADD and Modify, over
// HTTP: the administration page refuses a longer one with the form's failure
// box, the console's editor names the field, and nothing is stored.
#include <gtest/gtest.h>

#include <string>

#include "console/console_site.h"
#include "e2e/names_fixture.h"

namespace orvo::testing {
namespace {

// Repeats a whole string, which the std::string constructor does only for a single char. A count
// of zero or less gives an empty string.
std::string times(int n, const std::string& piece) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

const std::string kHan = "\xE5\xBC\xA0";  // 张: three bytes, one character

class TitleLimitTest : public NamesTest {};

TEST_F(TitleLimitTest, TheAdministrationPageTakesTitlesOfAtMost255Characters) {
  // The rows stand on either side of the limit. The 765-byte title passes, so bytes are not what
  // is counted, and the title between blanks passes although 258 characters are sent, so outer
  // blanks do not count.
  const struct {
    const char* name;
    std::string title;
    bool stored;
  } cases[] = {
      {"255 letters", std::string(255, 'a'), true},
      {"255 Chinese characters (765 bytes)", times(255, kHan), true},
      {"255 letters between blanks", "  " + std::string(255, 'b') + " ", true},
      {"256 letters", std::string(256, 'c'), false},
      {"256 Chinese characters", times(256, kHan), false},
      {"10,000 letters", std::string(10000, 'd'), false},
  };
  for (const auto& c : cases) {
    // Counted anew for each row, because the accepted articles stay in the table.
    const long before = count("SELECT count(*) FROM News");
    httplib::Params form = article("ADD", "3,17");
    // Params is a multimap: without the erase, emplace would add a second Title beside the
    // fixture's.
    form.erase("Title");
    form.emplace("Title", c.title);
    const std::string page = post(form);
    EXPECT_EQ(count("SELECT count(*) FROM News"), before + (c.stored ? 1 : 0)) << c.name;
    EXPECT_EQ(shows(page, kFormRefused), !c.stored) << c.name;
  }
  // A Modify may not make a stored title longer either.
  const std::string id = db.query("SELECT min(NewsID) FROM News").field(0).text();
  store::Cursor row = db.query("SELECT FileName, DatePath, Title FROM News WHERE NewsID = ?", {id});
  const std::string file_name = row.field(0).text(), date_path = row.field(1).text(),
                    title = row.field(2).text();
  httplib::Params change = article("Modify", "3,17");
  change.erase("Title");
  change.emplace("Title", std::string(256, 'e'));
  change.emplace("NewsID", id);
  // The stored name and path are sent back unchanged, which leaves the title as the value to
  // refuse.
  change.emplace("FileName", file_name);
  change.emplace("DatePath", date_path);
  EXPECT_TRUE(shows(post(change), kFormRefused));
  EXPECT_EQ(db.query("SELECT Title FROM News WHERE NewsID = ?", {id}).field(0).text(), title);
}

TEST(TitleLimit, TheEditorSaysTheTitleIsTooLongAndKeepsWhatWasTyped) {
  ConsoleSite site;
  site.log_in();
  const auto page = site.get("/admin/news/NewsAdd.asp?CategoryName=News&CategoryID=1");
  ASSERT_TRUE(page);
  EXPECT_NE(page->body.find("name=\"Title\" value=\"\" required maxlength=\"255\""),
            std::string::npos);
  // One character over the limit. Posting directly passes by the maxlength that a browser would
  // enforce, so the server's own check is what answers.
  const std::string title(256, 't');
  auto refused = site.post("/admin/news/NewsSave.asp",
                           {{"result", "ADD"},
                            {"FormToken", field_value(page->body, "FormToken").value_or("")},
                            {"CategoryID", "1"},
                            {"CategoryName", "News"},
                            {"Title", title},
                            {"Content", "<p>body</p>"}});
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 422);
  EXPECT_NE(
      refused->body.find("The article was not stored: the title is longer than 255 characters."),
      std::string::npos)
      << refused->body;
  // All 256 characters come back, not a title cut to the limit, so the editor can shorten it
  // without retyping.
  EXPECT_EQ(field_value(refused->body, "Title"), title);
  // The whole table must be empty, since this test stores no other article.
  EXPECT_EQ(
      store::Database::open(site.paths().db).query("SELECT count(*) FROM News").field(0).integer(),
      0);
}

}  // namespace
}  // namespace orvo::testing
