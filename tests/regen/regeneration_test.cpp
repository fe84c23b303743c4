// The regeneration run, through whole requests.
#include <gtest/gtest.h>

#include "news/list_fixture.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}
// Moves on by one character after a hit, not by the length of part, so overlapping matches count
// as well: "aa" is found twice in "aaa".
size_t occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class RegenerationTest : public ::testing::Test {
 protected:
  // Registers the front page with AtUp 0. Whether a run then writes index.htm hangs on the digit 4
  // in reType: "12345" writes it, "23" leaves it out, and the tests below check both.
  RegenerationTest() {
    site.db().execute(
        "INSERT INTO IndexManage (IndexPath, IndexTemplet, AtUp) VALUES (?, 'front', 0)",
        {(site.root() / "index.htm").string()});
  }
  // Puts result=Ref before the caller's fields and sends them as the user admin. The list is a
  // copy, so the insertion does not reach the caller. A name may occur more than once, which is
  // how a test picks two categories.
  std::unique_ptr<RequestRun> run(host::FieldList fields) {
    fields.emplace(fields.begin(), "result", "Ref");
    return site.as("admin", fields);
  }
  // Publishes first and sets InputDate afterwards, finding the row by its file name. Each call
  // therefore needs a file name of its own: with a repeated one the UPDATE would move the date of
  // the earlier article too.
  void dated(const std::string& title, const std::string& date, const std::string& file,
             const std::string& chain = "3,17") {
    site.publish({.title = title, .chain = chain, .file_name = file});
    site.db().execute("UPDATE News SET InputDate = ? WHERE FileName = ?", {date, file});
  }
  ListSite site;
};

TEST_F(RegenerationTest, NoCategorySelected) {
  const auto r = run({{"reType", "12345"}});
  EXPECT_TRUE(has(r->response.body(), "Choose at least one category to regenerate."))
      << r->response.body();
  EXPECT_FALSE(has(r->response.body(), "showpro"));
}

TEST_F(RegenerationTest, ArticlePagesReviewPagesAndIndexPages) {
  // Both articles start with page 5, so the count of PageNo = 1 further down can reach 2 only if
  // the run has renumbered them.
  site.publish({.title = "a", .page = 5, .file_name = "010101", .pages = 3});
  site.publish({.title = "b", .page = 5, .file_name = "020202"});
  const auto r = run({{"CategoryID", "17"}, {"reType", "12345"}});
  const std::string& body = r->response.body();
  EXPECT_FALSE(has(body, " Error ")) << body;
  EXPECT_TRUE(has(
      body,
      "<body bgcolor=\"#F6F6F6\">\r\n<FIELDSET align=center id=showpro style=\"WIDTH: 500;DISPLAY: "
      "\" >\r\n"
      "<LEGEND><B>Regenerating pages</B></LEGEND>\r\n<table width=\"400\" border=\"0\" "
      "cellspacing=\"1\" "
      "cellpadding=\"1\">\r\n<tr> \r\n <td>\r\n <table width=\"400\" border=\"0\" "
      "cellspacing=\"0\" "
      "cellpadding=\"1\">\r\n <tr> \r\n <td bgcolor=ffffff height=9>\r\n <img "
      "src=\"../images/bar5.gif\" "
      "width=0 height=16 id=img2 name=img2 align=absmiddle>\r\n </td>\r\n\t </tr>\r\n\t</table> "
      "\r\n"
      " </td>\r\n</tr>\r\n</table>\r\n<tr> \r\n <td>\r\n <blockquote>\r\n <span id=txt1 name=txt1 "
      "style=\"font-size:9pt\"></span><br>\r\n <span id=txt2 name=txt2 "
      "style=\"font-size:9pt\">0</span>\r\n"
      " <span style=\"font-size:9pt\">%</span>\r\n </blockquote>\r\n "
      "</td>\r\n</tr>\r\n</table>\r\n"));
  EXPECT_TRUE(has(body, "<script>\r\ntxt1.innerHTML=\"Category: Sports\"\r\n</script>\r\n"));
  // The bar is 400 wide for the whole run, and a line gives the share finished before the article
  // it names. With 2 articles, a comes at 0 of 2, width 0; b comes at 1 of 2, width 200 and 50
  // percent.
  EXPECT_TRUE(has(
      body,
      "<script>img2.width=0.00000;\r\ntxt2.innerHTML=\"Articles in all: 2<br>Article page: a<br>"
      "Done: 0.0000\" ;\r\n</script>\r\n"));
  EXPECT_TRUE(has(
      body,
      "<script>img2.width=200.00000;\r\ntxt2.innerHTML=\"Articles in all: 2<br>Review page: b<br>"
      "Done: 50.0000\" ;\r\n</script>\r\n"));
  EXPECT_TRUE(has(
      body,
      "<script>img2.width=400;txt2.innerHTML=\"Articles in all: 2<br>All pages have been written."
      "<br>You can close this window or go on working.\";</script></FIELDSET>\r\n"));
  EXPECT_TRUE(has(body, "<script>showpro.style.display = 'none';</script>"));
  EXPECT_TRUE(has(body, "The regeneration has finished."));
  EXPECT_GT(r->response.flushes().size(), 8u);

  // Renumbered: both articles on page 1; the pages come from the stored articles.
  EXPECT_EQ(site.db().query("SELECT count(*) FROM News WHERE PageNo = 1").field(0).integer(), 2);
  EXPECT_TRUE(
      has(read_file(site.date_folder() / "010101.htm"), "<h1>a</h1><!--Content Start-->body of a"));
  EXPECT_TRUE(has(read_file(site.date_folder() / "qx-010101-1.htm"),
                  "Power by OrvoPro-->\r\nreviews of a"));
  const fs::path folder = site.root() / "news" / "sports";
  EXPECT_TRUE(has(read_file(folder / "Index.htm"), "index sports_1.htm|<!--Content Start-->"));
  EXPECT_TRUE(fs::exists(folder / "sports_1.htm"));
  EXPECT_TRUE(has(read_file(site.root() / "index.htm"), "\r\nfront"));  // "4": even with AtUp false
}

TEST_F(RegenerationTest, IndexPagesOnlyWalkNoArticles) {
  site.publish({.title = "a"});
  site.publish({.title = "n", .chain = "3", .file_name = "050505"});
  // The digits of reType each select a kind of page. With 23 there are category pages for both
  // chosen categories but no article lines, and without a 4 no index.htm.
  const auto r = run({{"CategoryID", "3"}, {"CategoryID", "17"}, {"reType", "23"}});
  const std::string& body = r->response.body();
  EXPECT_EQ(occurrences(body, "img2.width="), 1u);  // only the closing line
  EXPECT_EQ(occurrences(body, "Writing the category pages...;"), 2u);
  EXPECT_TRUE(has(body, "txt1.innerHTML=\"Category: News\"") &&
              has(body, "txt1.innerHTML=\"Category: Sports\""));
  EXPECT_TRUE(fs::exists(site.root() / "news" / "Index.htm"));
  EXPECT_TRUE(
      has(read_file(site.root() / "news" / "sports" / "Index.htm"), "<!--Content Start-->a,"));
  EXPECT_FALSE(fs::exists(site.root() / "index.htm"));
}

// The bounds name days, not moments. The end 2005-02-05 takes in 23:00 on that day and leaves out
// 00:00 on the next. Compared as a moment, it would mean midnight at its start, and the second
// article would be lost.
TEST_F(RegenerationTest, ThePeriodComparesWholeDates) {
  dated("in", "2005-01-30 12:00:00", "010101");
  dated("last day", "2005-02-05 23:00:00", "020202");
  dated("out", "2005-02-06 00:00:00", "030303");
  const auto r = run(
      {{"CategoryID", "17"}, {"reType", "1"}, {"sTime", "2005-01-25"}, {"eTime", "2005-02-05"}});
  EXPECT_TRUE(has(r->response.body(), "Articles in all: 2<br>")) << r->response.body();
  EXPECT_TRUE(has(r->response.body(), "Article page: in<br>"));
  EXPECT_TRUE(has(r->response.body(), "Article page: last day<br>"));
  EXPECT_FALSE(has(r->response.body(), "Article page: out<br>"));
  // A bound that is no date ends the run: the page names the routine that failed, and the
  // finishing box does not follow.
  const auto bad =
      run({{"CategoryID", "17"}, {"reType", "1"}, {"sTime", "soon"}, {"eTime", "2005-02-05"}});
  EXPECT_TRUE(has(bad->response.body(), " Routine : OrvoPronewssave.refpages"));
  EXPECT_FALSE(has(bad->response.body(), "The regeneration has finished."));
}

// The progress page streams: its head is out before the first flush, its
// closing tags come last, also after a run that failed on the way.
TEST_F(RegenerationTest, TheProgressPageIsWholeFromHeadToEnd) {
  site.publish({.title = "a", .file_name = "010101"});
  const std::string head = expected_head("utf-8", "en", "Regenerating pages - News administration",
                                         "Regenerating pages");
  const auto good = run({{"CategoryID", "17"}, {"reType", "12345"}});
  const auto failed =
      run({{"CategoryID", "17"}, {"reType", "1"}, {"sTime", "soon"}, {"eTime", "2005-02-05"}});
  const std::pair<const RequestRun*, std::string> cases[] = {
      {good.get(), " </TBODY></TABLE>\r\n"},  // the box of the finished run
      {failed.get(), " Routine : OrvoPronewssave.refpages"},
  };
  for (const auto& [r, last] : cases) {
    const std::string& body = r->response.body();
    EXPECT_EQ(body.rfind(head, 0), 0u) << body;
    EXPECT_TRUE(body.ends_with(last + expected_end())) << body;
    EXPECT_EQ(occurrences(body, expected_end()), 1u);
  }
  ASSERT_FALSE(good->response.flushes().empty());
  // A flush is recorded as a length of the output, so a first one at or past the head's length
  // means that no part of the head goes out on its own.
  EXPECT_GE(good->response.flushes().front(), head.size());
  EXPECT_TRUE(has(failed->response.body(), " Routine : OrvoPronewssave.refpages"));
}

TEST_F(RegenerationTest, TheCounterStartsAtIx) {
  for (int i = 0; i < 10; ++i)
    site.publish({.title = "t" + std::to_string(i), .file_name = "0000" + std::to_string(i)});
  // ix is the count the run starts from: 5 of 10 articles gives 400 * 5 / 10 = 200 on the first
  // line, and a width of 0 is not shown at all.
  const auto r = run({{"CategoryID", "17"}, {"reType", "5"}, {"ix", "5"}});
  EXPECT_TRUE(has(r->response.body(), "<script>img2.width=200.00000;")) << r->response.body();
  EXPECT_FALSE(has(r->response.body(), "<script>img2.width=0.00000;"));
}

}  // namespace
}  // namespace orvo::testing
