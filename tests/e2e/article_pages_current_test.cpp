// Article pages over HTTP: a moved article keeps every page of its body, the
// related list leaves out the article's own title, and a regeneration
// running while editors change titles leaves no page of an older title
// behind.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "e2e/names_fixture.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;

TEST_F(NamesTest, AMovedArticleWithAPageBreakKeepsBothPages) {
  db.execute(
      "UPDATE Category SET NewsTemplet = '<h1>[qx:title]</h1>[qx:content]' WHERE "
      "CategoryID = 3");
  httplib::Params added = article("ADD", "3,17");
  // Params is a multimap, so without the erase the form would send two Content fields.
  added.erase("Content");
  added.emplace("Content", "<p>first half</p>[qx:page]<p>second half</p>");
  ASSERT_TRUE(shows(post(added), "The article has been added."));
  const std::string id = db.query("SELECT NewsID FROM News").field(0).text();
  // Moves the article from category 17 below 3 up to category 3, so its pages go from news/sports
  // to news.
  const std::string moved = post({{"result", "exe"},
                                  {"exe", "move"},
                                  {"CategoryID", "3,17"},
                                  {"CategoryName", "Sports"},
                                  {"DelID", id},
                                  {"NewCategory", "3"}});
  ASSERT_TRUE(shows(moved, "moved")) << moved;
  // The second page has a file of its own, with -2 in its name, and it has to leave the old folder
  // too.
  EXPECT_FALSE(fs::exists(public_root() / "news" / "sports" / "20040305" / "093005-2.htm"));

  const auto first = site.client().Get("/news/20040305/093005.htm");
  const auto second = site.client().Get("/news/20040305/093005-2.htm");
  ASSERT_TRUE(first && second);
  ASSERT_EQ(first->status, 200);
  ASSERT_EQ(second->status, 200) << "the second page is written in the new place";
  EXPECT_TRUE(shows(first->body, "<p>first half</p>")) << first->body;
  EXPECT_FALSE(shows(first->body, "second half"));
  // The link is relative to the page, so it still holds after the move if both files lie in the
  // same folder.
  EXPECT_TRUE(shows(first->body, "<a href='093005-2.htm'>2</a>")) << "the page bar";
  EXPECT_TRUE(shows(second->body, "<p>second half</p>")) << second->body;
  // The page mark splits the body and must not be left in either half.
  for (const std::string& page : {first->body, second->body})
    EXPECT_FALSE(shows(page, "[qx:page]")) << page;
}

// The related list of a new article's page leaves out the articles of its
// own title each time one comes next, not only the first time.
TEST_F(NamesTest, TheRelatedListSkipsTheOwnTitleInEveryTurn) {
  db.execute(
      "UPDATE Category SET NewsTemplet = '<h1>[qx:title]</h1><ul>[qx:correlation "
      "qx:newscount=5]<li>[qx:title]</li>[/qx:correlation]</ul>' WHERE CategoryID = 17");
  const char* titles[] = {"Cup final", "Derby day", "Derby day", "Cup draw",
                          "Derby day", "Cup tie",   "Derby day"};
  // The dates fall with i, three rows to a day: row 0 is March 4 at 09:00, row 3 March 3 at 06:00
  // and row 6 March 2 at 03:00. Newest first is thus the order of titles.
  for (int i = 0; i < 7; ++i)
    db.execute(
        "INSERT INTO News (CategoryID, Title, Keyword, Content, InputDate, FileName, DatePath, "
        "PageNo, Auditing, InputUser) VALUES ('3,17', ?, 'cup', 'x', ?, ?, '20040301', 1, -1, "
        "'admin')",
        {titles[i],
         "2004-03-0" + std::to_string(4 - i / 3) + " 0" + std::to_string(9 - i) + ":00:00",
         "10000" + std::to_string(i)});
  httplib::Params added = article("ADD", "3,17");
  added.erase("Title");
  added.emplace("Title", "Derby day");
  added.emplace("Keyword", "cup");
  ASSERT_TRUE(shows(post(added), "The article has been added."));
  const auto page = site.client().Get("/news/sports/20040305/093005.htm");
  ASSERT_TRUE(page);
  // One Derby day is expected to stay. Of the two that stand side by side one is passed over and
  // the other shown, while the single ones before Cup tie and at the end are passed over.
  EXPECT_TRUE(shows(
      page->body, "<ul><li>Cup final</li><li>Derby day</li><li>Cup draw</li><li>Cup tie</li></ul>"))
      << page->body;
}

// Editors change titles while regenerations run over the same articles: a
// page written from a row read before a change must not outlast the
// change's own page.
TEST_F(NamesTest, ARegenerationRacingModifiesLeavesEveryPageWithItsRowsTitle) {
  constexpr int kArticles = 400, kEditors = 4, kRuns = 3, kMostModifies = 400;
  // Pads to six digits, so story 7 gets the file 000007.
  const auto file_of = [](int i) {
    char name[16];
    std::snprintf(name, sizeof name, "%06d", i);
    return std::string(name);
  };
  for (int i = 0; i < kArticles; ++i)
    db.execute(
        "INSERT INTO News (CategoryID, Title, Content, InputDate, FileName, DatePath, PageNo, "
        "Auditing, InputUser) VALUES ('3,17', ?, '<p>text</p>', '2004-03-05 09:30:05', ?, "
        "'20040305', 1, -1, 'admin')",
        {"Story " + std::to_string(i), file_of(i)});
  // The rows were inserted in the order of i, so sorting by NewsID makes ids[i] the ID of story i.
  // The editors only read this list.
  std::vector<std::string> ids;
  for (store::Cursor c = db.query("SELECT NewsID FROM News ORDER BY NewsID"); !c.eof(); c.next())
    ids.push_back(c.field(0).text());

  std::atomic<bool> running{true};
  std::atomic<int> changed{0};
  std::vector<std::thread> editors;
  for (int e = 0; e < kEditors; ++e)
    editors.emplace_back([&, e] {
      httplib::Client client = site.client();
      // An editor stops when the regenerations are over or after 400 changes, whichever comes
      // first.
      for (int k = 0; running && k < kMostModifies; ++k) {
        // Steps by 28 through 400 articles, so editor 1 takes 1, 29, 57 and so on. As 28 and 400
        // are both multiples of 4, an editor keeps to the indices with its own remainder and no
        // two editors change the same article. Each has 100 articles and comes back to them on
        // later rounds.
        const int i = (e + k * kEditors * 7) % kArticles;
        const auto res =
            client.Post("/admin/news/NewsSave.asp", {{"Cookie", cookie}},
                        httplib::Params{{"result", "Modify"},
                                        {"NewsID", ids[i]},
                                        {"CategoryID", "3,17"},
                                        {"CategoryName", "Sports"},
                                        {"Title", "Story " + std::to_string(i) + " by " +
                                                      std::to_string(e) + "." + std::to_string(k)},
                                        {"Content", "<p>text</p>"},
                                        {"Date", "2004-03-05 09:30:05"},
                                        {"DatePath", "20040305"},
                                        {"FileName", file_of(i)}});
        // Counts accepted changes; a request that fails is passed over here and does not end the
        // thread.
        if (res && shows(res->body, "The article has been changed.")) ++changed;
      }
    });
  for (int run = 0; run < kRuns; ++run) {
    const std::string page = post({{"result", "Ref"}, {"CategoryID", "17"}, {"reType", "15"}});
    // Must not be an ASSERT: returning here would destroy threads not yet joined, which ends the
    // whole program.
    EXPECT_TRUE(shows(page, "The regeneration has finished.")) << page;
  }
  running = false;
  // After the joins no editor writes any more, so the rows and pages read below belong together.
  for (std::thread& t : editors) t.join();
  // With no accepted change there would have been no race, and the check below would prove
  // nothing.
  EXPECT_GT(changed.load(), 0);

  int stale = 0;
  const fs::path folder = public_root() / "news" / "sports" / "20040305";
  // Takes the titles from the database, because which change came last to an article depends on
  // timing.
  for (store::Cursor c = db.query("SELECT Title, FileName FROM News"); !c.eof(); c.next()) {
    const std::string title = c.field(0).text(), file = c.field(1).text();
    const std::string page = read_file(folder / (file + ".htm"));
    // The count goes up just for pages without their row's title. The first three are printed in
    // full, the others are only counted.
    if (!shows(page, "<h1>" + title + "</h1>") && ++stale <= 3)
      ADD_FAILURE() << file << ".htm of '" << title << "':\n" << page;
  }
  EXPECT_EQ(stale, 0) << "of " << kArticles << " articles, " << changed << " changes";
}

}  // namespace
}  // namespace orvo::testing
