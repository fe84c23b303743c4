// The article list and the regeneration form over HTTP: filters and pages,
// the rows' details, and forms that post the administration page's own
// field names, which the page then acts on.
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <tuple>

#include "console/console_site.h"
#include "store/database.h"

namespace orvo::testing {
namespace {

// Counts article rows by their id, so header rows and draft rows do not add to the number.
int rows_in(const std::string& page) {
  int n = 0;
  // The piece is a view into page and copies nothing. FindAndConsume moves its start past each
  // match, which is how the loop goes on and ends.
  re2::StringPiece rest(page);
  while (RE2::FindAndConsume(&rest, "<tr id=\"article-\\d+\"")) ++n;
  return n;
}

// Works as the admin on a site without articles. Each test adds its own, so the counts it expects
// follow from its own loop.
class ConsoleListTest : public ::testing::Test {
 protected:
  ConsoleListTest() : db(store::Database::open(site.paths().db)) { site.log_in(); }
  // The address has a query already, so further filters start with "&". Any status but 200 gives
  // an empty page, and a check that finds something in the result also proves the 200.
  std::string list(const std::string& query) {
    auto res = site.get("/admin/news/NewsManage.asp?CategoryName=News&CategoryID=1" + query);
    return res && res->status == 200 ? res->body : "";
  }
  ConsoleSite site;
  store::Database db;
};

// The titles of the article and draft rows, in the order the page shows them.
std::vector<std::string> titles_in(const std::string& page) {
  std::vector<std::string> titles;
  re2::StringPiece rest(page);
  std::string title;
  // The alternation does not capture, so the title is the only group. The first cell may be a
  // checkbox or empty, as it is for drafts. The title is taken as it stands in the HTML, with
  // entities left undecoded.
  while (RE2::FindAndConsume(&rest,
                             "<tr id=\"(?:article|draft)-\\d+\"[^>]*>\\s*<td>.*?</td>\\s*"
                             "<td><a [^>]*>([^<]*)</a>",
                             &title))
    titles.push_back(title);
  return titles;
}

TEST_F(ConsoleListTest, WithoutACategoryEveryCategorysArticlesAndDraftsShowWithTheirStates) {
  const long long a = site.add_article("1", "Alpha", "2024-01-03 10:00:00", true, "Ann");
  const long long b = site.add_article("1,2", "Bravo", "2024-01-02 10:00:00", false, "Bo");
  // The user who entered the article and the one who changed it get names unlike the author "Ann",
  // so the row check below can tell which column each cell shows.
  db.execute("UPDATE News SET InputUser = 'ann', ChangedBy = 'eve' WHERE NewsID = ?", {a});
  // Stores a draft directly, in any state wanted, and gives back its new id. All of them share one
  // ChangedAt, older than both articles.
  const auto draft = [&](const char* title, const char* state, const char* at) {
    return db
        .query(
            "INSERT INTO NewsDrafts (Title, State, CategoryID, Author, ChangedBy, ChangedAt, "
            "PublishAt) VALUES (?, ?, '1,2', 'wes', 'wes', '2024-01-01 09:00:00', ?) "
            "RETURNING DraftID",
            {title, state, at})
        .field(0)
        .text();
  };
  const std::string d = draft("Delta", "draft", "");
  const std::string r = draft("Romeo", "review", "");
  const std::string s = draft("Sierra", "scheduled", "2024-02-01 08:00:00");
  // Its id is not kept, because a published draft must not show: by then it is an article.
  draft("Papa", "published", "");

  auto res = site.get("/admin/news/NewsManage.asp");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200);
  const std::string& page = res->body;
  // Newest first: 3 January, 2 January, then the three drafts of 1 January in the order they were
  // stored.
  EXPECT_EQ(titles_in(page),
            (std::vector<std::string>{"Alpha", "Bravo", "Delta", "Romeo", "Sierra"}));
  const std::string an = std::to_string(a), bn = std::to_string(b);
  // The list of all categories shows the user "ann" who entered the article, where the list of one
  // category shows the author. The checkbox carries the article's own category, since the ticked
  // rows may come from different ones.
  EXPECT_TRUE(RE2::PartialMatch(
      page, "(?s)<tr id=\"article-" + an + "\".*?name=\"DelID\" value=\"" + an + "\" id=\"select-" +
                an + "\" data-chain=\"1\" data-category=\"News\".*?" +
                "<td>News</td>\\s*<td class=\"state\" data-state=\"published\">published</td>"
                "\\s*<td>ann</td>\\s*<td>2024-01-03 10:00:00</td>\\s*<td>eve"))
      << page;
  // Bravo was added without approval, which this list calls withdrawn.
  EXPECT_TRUE(RE2::PartialMatch(page, "(?s)<tr id=\"article-" + bn +
                                          "\".*?<td>Sports</td>\\s*<td class=\"state\" "
                                          "data-state=\"withdrawn\">withdrawn</td>"));
  // Draft rows have an empty first cell, so there is no box to tick and the bulk actions cannot
  // reach them. A scheduled draft's text includes its time.
  for (const auto& [id, state, text] : {std::tuple{d, "draft", "draft"},
                                        {r, "review", "in review"},
                                        {s, "scheduled", "scheduled for 2024-02-01 08:00:00"}})
    EXPECT_TRUE(RE2::PartialMatch(page, "(?s)<tr id=\"draft-" + id +
                                            "\"[^>]*>\\s*<td></td>\\s*<td><a href=\"/admin/news/"
                                            "NewsAdd.asp\\?DraftID=" +
                                            id + "\".*?<td class=\"state\" data-state=\"" + state +
                                            "\">" + RE2::QuoteMeta(text) + "</td>\\s*<td>wes</td>"))
        << state;
  // The bulk form names the category of the articles ticked (the page's
  // script fills it) and marks itself as the console's.
  EXPECT_TRUE(has_id(page, "bulk-form"));
  EXPECT_EQ(field_value(page, "From"), "console");
  EXPECT_NE(page.find("<option value=\"1,2\">\u2014 Sports</option>"), std::string::npos);
}

TEST_F(ConsoleListTest, TheListOfEveryCategorySortsByAnyColumnAndPagesFiftyAtATime) {
  // 17 and 55 have no common factor, so (i * 17) % 55 gives each number from 0 to 54 once, in an
  // order unlike the dates: i = 1 is T17, i = 4 is 68 - 55 = T13, i = 55 is T00. The two digits
  // make text order equal number order, and the minutes stay below 60.
  for (int i = 1; i <= 55; ++i) {
    char title[16], date[32];
    std::snprintf(title, sizeof title, "T%02d", (i * 17) % 55);
    std::snprintf(date, sizeof date, "2024-01-01 10:%02d:00", i);
    // Odd articles go to the top category and even ones to its subcategory, so one sorted page has
    // to mix both.
    site.add_article(i % 2 ? "1" : "1,2", title, date, true);
  }
  const auto titles = [&](const std::string& query) {
    auto res = site.get("/admin/news/NewsManage.asp" + query);
    return res && res->status == 200 ? titles_in(res->body) : std::vector<std::string>{};
  };
  // The order without any sort given, kept to compare with the unknown sort name below.
  const std::vector<std::string> by_date = titles("");
  ASSERT_EQ(by_date.size(), 50u);
  const std::vector<std::string> by_title = titles("?sort=title&dir=asc");
  // An assertion, because front() and back() need a title to be there.
  ASSERT_EQ(by_title.size(), 50u);
  EXPECT_EQ(by_title.front(), "T00");
  EXPECT_EQ(by_title.back(), "T49");
  // 55 articles less the 50 of the first page leave five.
  EXPECT_EQ(titles("?sort=title&dir=asc&Page=2"),
            (std::vector<std::string>{"T50", "T51", "T52", "T53", "T54"}));
  EXPECT_EQ(titles("?sort=title&dir=desc").front(), "T54");
  // Sort names are looked up, never put into the query.
  EXPECT_EQ(titles("?sort=Title%3BDROP%20TABLE%20News&dir=x"), by_date);

  auto first = site.get("/admin/news/NewsManage.asp?sort=title&dir=asc");
  ASSERT_TRUE(first);
  EXPECT_FALSE(has_id(first->body, "page-prev"));
  // The link to the next page has to carry the sort along, or page two would be cut from another
  // order. "&amp;" is the "&" as an HTML attribute writes it.
  EXPECT_NE(
      first->body.find("href=\"/admin/news/NewsManage.asp?sort=title&amp;dir=asc&amp;Page=2\" "
                       "id=\"page-next\""),
      std::string::npos);
  // The sorted column's link turns its order round.
  EXPECT_NE(first->body.find("aria-sort=\"ascending\"><a href=\"/admin/news/NewsManage.asp?"
                             "sort=title&amp;dir=desc\" id=\"sort-title\""),
            std::string::npos);
  auto second = site.get("/admin/news/NewsManage.asp?sort=title&dir=asc&Page=2");
  ASSERT_TRUE(second);
  EXPECT_TRUE(has_id(second->body, "page-prev"));
  EXPECT_FALSE(has_id(second->body, "page-next"));
}

TEST_F(ConsoleListTest, ThirtyAPageWithPageLinksAndFilters) {
  // Every fifth article is approved, so 7 of the 35 are and 28 are pending. Only number 7 has
  // another author.
  for (int i = 1; i <= 35; ++i)
    site.add_article(
        "1", "Item " + std::to_string(i),
        "2024-01-" + std::string(i < 10 ? "0" : "") + std::to_string(i % 28 + 1) + " 10:00:00",
        i % 5 == 0, i == 7 ? "Zed Writer" : "Ann");
  // Lies in the subcategory, so it counts only when Sub=1 asks for it: 35 articles become 36.
  site.add_article("1,2", "Sub item", "2024-02-01 10:00:00", true);
  const std::string first = list("");
  EXPECT_EQ(rows_in(first), 30);
  EXPECT_NE(first.find("35 articles, page 1 of 2."), std::string::npos);
  EXPECT_TRUE(has_id(first, "page-2"));
  EXPECT_NE(
      first.find(
          "href=\"/admin/news/NewsManage.asp?CategoryName=News&amp;CategoryID=1&amp;Page=2\""),
      std::string::npos);
  EXPECT_EQ(rows_in(list("&Page=2")), 5);
  // A page stays at 30 rows however many match, so the total is checked from the page's sentence
  // below.
  EXPECT_EQ(rows_in(list("&Sub=1")), 30);
  EXPECT_NE(list("&Sub=1").find("36 articles"), std::string::npos);
  EXPECT_EQ(rows_in(list("&State=approved")), 7);
  EXPECT_EQ(rows_in(list("&State=pending")), 28);
  // Part of the name is enough and case does not matter: "zed" finds "Zed Writer".
  EXPECT_EQ(rows_in(list("&Author=zed")), 1);
  EXPECT_EQ(rows_in(list("&q=Item%203")), 9);  // every word: Item 3, 13, 23 and 30 to 35
  // Checks that the filter form comes back filled in, not which rows match.
  const std::string filtered = list("&q=Item&From=2024-01-02&To=2024-01-02&State=pending");
  EXPECT_EQ(field_value(filtered, "q"), "Item");
  EXPECT_EQ(field_value(filtered, "From"), "2024-01-02");
  EXPECT_NE(filtered.find("<option value=\"pending\" selected>"), std::string::npos);
  // Page links keep the filters.
  const std::string wide = list("&Author=Ann");
  EXPECT_NE(wide.find("CategoryID=1&amp;Author=Ann&amp;Page=2"), std::string::npos);
  // A date that cannot be read still answers with 200 and a list page, with the problem named on
  // it.
  EXPECT_TRUE(has_id(list("&From=someday"), "problem"));
}

TEST_F(ConsoleListTest, ARowShowsItsDetailsAndLinks) {
  const long long id = site.add_article("1", "Detailed", "2024-03-04 05:06:07", true, "Ann");
  db.execute("UPDATE News SET Click = 17, PageNo = 3 WHERE NewsID = ?", {id});
  // Two reviews for the one article, which the row must show as the link text "2".
  db.execute("INSERT INTO Review (NewsID, ReviewName) VALUES (?, 'r'), (?, 's')",
             {std::to_string(id), std::to_string(id)});
  const std::string page = list("");
  const std::string n = std::to_string(id);
  // (?s) lets the dot cross line ends, as the cells stand on separate lines. The pattern also
  // fixes their order: date, author, state, pages, clicks, reviews. The view link's folder is
  // 20240101 although the article is dated 4 March, so the link cannot be made from the date
  // shown.
  ASSERT_TRUE(RE2::PartialMatch(
      page, "(?s)<tr id=\"article-" + n + "\".*?<input type=\"checkbox\" name=\"DelID\" value=\"" +
                n + "\" id=\"select-" + n + "\".*?<a href=\"/admin/news/NewsAdd.asp\\?NewsID=" + n +
                "\" id=\"edit-" + n +
                "\">Detailed</a>.*?<td>2024-03-04 05:06:07</td>\\s*"
                "<td>Ann</td>\\s*<td class=\"approved\" id=\"state-" +
                n +
                "\">Approved</td>\\s*"
                "<td>3</td>\\s*<td>17</td>\\s*"
                "<td><a href=\"/admin/news/ReviewManage.asp\\?NewsID=" +
                n + "\" id=\"reviews-" + n + "\">2</a></td>\\s*<td><a href=\"" +
                RE2::QuoteMeta(site.origin()) + "/news/20240101/f1.htm\" id=\"view-" + n + "\""))
      << page;
}

TEST_F(ConsoleListTest, TheBulkButtonsPostTheListActionsOfTheAdministrationPage) {
  const long long a = site.add_article("1", "A", "2024-01-01 10:00:00", false);
  const long long b = site.add_article("1", "B", "2024-01-02 10:00:00", false);
  const std::string page = list("");
  // In the list of one category the hidden fields name that category from the start, so no script
  // has to fill them in.
  EXPECT_TRUE(RE2::PartialMatch(
      page,
      "<form method=\"post\" action=\"/admin/news/NewsSave.asp\" id=\"bulk-form\">\\s*"
      "<input type=\"hidden\" name=\"result\" value=\"exe\">\\s*"
      "<input type=\"hidden\" name=\"CategoryID\" value=\"1\">\\s*"
      "<input type=\"hidden\" name=\"CategoryName\" value=\"News\">"));
  // All four buttons share the name "exe"; a browser sends only the value of the one pressed,
  // which tells the page what to do.
  for (const auto& [id, value] : {std::pair{"bulk-approve", "auditing"},
                                  {"bulk-withdraw", "deauditing"},
                                  {"bulk-del", "del"},
                                  {"bulk-move", "move"}})
    EXPECT_TRUE(RE2::PartialMatch(
        page, "name=\"exe\" value=\"" + std::string(value) + "\" id=\"" + id + "\""))
        << id;
  // Deleting must carry a question to confirm, and an empty one would not match.
  EXPECT_TRUE(RE2::PartialMatch(page, "id=\"bulk-del\"[^>]* data-confirm=\"[^\"]+\""));
  // The move targets are category IDs, without the list's own category.
  EXPECT_NE(page.find("<select id=\"NewCategory\" name=\"NewCategory\">"), std::string::npos);
  // The value is the bare ID "2", where the list of all categories has the chain "1,2" for the
  // same category.
  EXPECT_NE(page.find("<option value=\"2\">\u2014 Sports</option>"), std::string::npos);
  EXPECT_EQ(page.find("<option value=\"1\">News</option>"), std::string::npos);

  // Each ticked row sends a DelID of its own under the same name, and Params keeps both.
  auto approve = site.post("/admin/news/NewsSave.asp", {{"result", "exe"},
                                                        {"CategoryID", "1"},
                                                        {"CategoryName", "News"},
                                                        {"DelID", std::to_string(a)},
                                                        {"DelID", std::to_string(b)},
                                                        {"exe", "auditing"}});
  ASSERT_TRUE(approve);
  EXPECT_NE(approve->body.find("The selected articles have been approved."), std::string::npos);
  // Both articles were added without approval, so the two rows found here come from the post.
  EXPECT_EQ(rows_in(list("&State=approved")), 2);

  // Only A is moved. The post gives the target's bare ID, and the server must work out the whole
  // chain "1,2" that is stored.
  auto move = site.post("/admin/news/NewsSave.asp", {{"result", "exe"},
                                                     {"CategoryID", "1"},
                                                     {"CategoryName", "News"},
                                                     {"DelID", std::to_string(a)},
                                                     {"exe", "move"},
                                                     {"NewCategory", "2"}});
  ASSERT_TRUE(move);
  EXPECT_NE(move->body.find("The selected articles have been moved."), std::string::npos);
  EXPECT_EQ(db.query("SELECT CategoryID FROM News WHERE NewsID = ?", {a}).field(0).text(), "1,2");
}

TEST_F(ConsoleListTest, TheRegenerationFormNamesWhatTheRunReadsAndStreamsIntoAFrame) {
  site.add_article("1", "A", "2024-01-01 10:00:00", true);
  // The category in the address is the one that starts out ticked. The others are offered
  // unticked, which the tag of ref-cat-2 shows by closing right after its id.
  auto res = site.get("/admin/news/NewsRef.asp?CategoryID=1");
  ASSERT_TRUE(res);
  const std::string& page = res->body;
  // The form's target is the iframe's name. The two must stay the same, or the run's output would
  // open in a new window and leave the frame empty.
  EXPECT_NE(page.find("<form method=\"post\" action=\"/admin/news/NewsSave.asp\" "
                      "target=\"progress\" id=\"ref-form\">"),
            std::string::npos);
  EXPECT_EQ(field_value(page, "result"), "Ref");
  EXPECT_NE(page.find("name=\"CategoryID\" value=\"1\" id=\"ref-cat-1\" checked"),
            std::string::npos);
  EXPECT_NE(page.find("name=\"CategoryID\" value=\"2\" id=\"ref-cat-2\">"), std::string::npos);
  // One box for each kind of page, numbered 1 to 5; the digit is what the form posts as reType.
  for (const char* digit : {"1", "2", "3", "4", "5"})
    EXPECT_TRUE(has_id(page, std::string("reType-") + digit)) << digit;
  EXPECT_NE(page.find("<label for=\"reType-5\">Review pages</label>"), std::string::npos);
  for (const char* id : {"sTime", "eTime", "ref-start", "progress", "ref-done", "ref-home"})
    EXPECT_TRUE(has_id(page, id)) << id;
  EXPECT_NE(page.find("<iframe name=\"progress\" id=\"progress\""), std::string::npos);

  // The form as the browser sends it, with the kinds ticked in words.
  auto run = site.post("/admin/news/NewsSave.asp", {{"result", "Ref"},
                                                    {"CategoryID", "1"},
                                                    {"reType", "1"},
                                                    {"reType", "2"},
                                                    {"reType", "5"},
                                                    {"sTime", "2024-01-01"},
                                                    {"eTime", "2024-01-31"}});
  ASSERT_TRUE(run);
  EXPECT_NE(run->body.find("id=showpro"), std::string::npos);
  // The one article is approved and dated within sTime and eTime, so the run counts exactly one.
  EXPECT_NE(run->body.find("Articles in all: 1"), std::string::npos) << run->body;
  // The counts in the answer are only text; the file on disk shows that the page was written.
  EXPECT_TRUE(std::filesystem::exists(site.paths().site_root / "news" / "20240101" / "f1.htm"));
}

}  // namespace
}  // namespace orvo::testing
