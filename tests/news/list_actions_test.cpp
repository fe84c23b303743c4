// Deleting, moving, approving and withdrawing articles ticked in a list.
#include "news/list_actions.h"

#include <gtest/gtest.h>

#include "news/list_fixture.h"
#include "site/site_paths.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;

// An empty `part` is found in any text, so a check needs a non-empty one to prove something.
bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// GoogleTest builds a new fixture object for each test, so ListSite's constructor runs again each
// time and a test may change templates, users or triggers as it likes.
class ListActionsTest : public ::testing::Test {
 protected:
  // Reads the first field of the first row, so `sql` has to yield a row even when nothing matches.
  // `SELECT count(*)` without GROUP BY does: it gives 0.
  int count(const std::string& sql, const store::Params& params = {}) {
    return static_cast<int>(site.db().query(sql, params).field(0).integer());
  }
  ListSite site;
};

TEST_F(ListActionsTest, WithoutASelectionOrAKnownActionNothingHappens) {
  site.publish({.title = "a"});
  // The action is a known one but no DelID is sent, so the run must stop at the empty selection.
  const auto none = site.as("admin", ListSite::list_query({{"result", "exe"}, {"exe", "del"}}));
  EXPECT_TRUE(has(none->response.body(), "No article is selected.")) << none->response.body();
  // Now an article is ticked and the action name is the one thing wrong, which has to give the
  // other message. The count below shows that neither request deleted the article.
  const auto unknown =
      site.as("admin", ListSite::list_query({{"result", "exe"}, {"exe", "shred"}, {"DelID", "1"}}));
  EXPECT_TRUE(has(unknown->response.body(), "Choose an action for the selected articles."));
  EXPECT_EQ(count("SELECT count(*) FROM News"), 1);
}

TEST_F(ListActionsTest, DeleteRemovesFilesRowsAndReviewsAndRewritesTheListPages) {
  // On disk this article has 010101.htm, 010101-2.htm, 010101-3.htm and the review page
  // qx-010101-1.htm. The delete has to remove all four for one ticked ID.
  const std::string a =
      site.publish({.title = "a", .page = 12, .topic = 5, .file_name = "010101", .pages = 3});
  const std::string b = site.publish({.title = "b", .page = 1, .topic = 5, .file_name = "020202"});
  // Shares sub-page 12 with the first article, while the first two share topic 5. The run
  // therefore meets a repeated list page and a repeated topic page.
  const std::string c = site.publish({.title = "c", .page = 12, .file_name = "030303"});
  site.publish({.title = "kept", .page = 2, .file_name = "040404"});
  // The topic named by two of the articles needs its row: without it the request ends early, as
  // ATopicWithoutItsRowEndsTheRequest shows. Its page is special/five.htm, from the topic
  // category's path and extension and the FileName here.
  site.db().execute(
      "INSERT INTO SpecialtyNews (SpecialtyNewsID, SpecialtyID, FileName, Content, InputDate) "
      "VALUES "
      "(5, 1, 'five', 'topic five', '2005-01-01 00:00:00')");
  const auto run = site.as(
      "admin", ListSite::list_query(
                   {{"result", "exe"}, {"exe", "del"}, {"DelID", a}, {"DelID", b}, {"DelID", c}}));
  const std::string& page = run->response.body();
  EXPECT_TRUE(has(page, "The selected articles have been deleted.")) << page;
  // A failure while the run is under way shows up as this word in the page, as the tests with
  // triggers below expect, so its absence is checked besides the success message.
  EXPECT_FALSE(has(page, " Error ")) << page;

  EXPECT_EQ(count("SELECT count(*) FROM News"), 1);
  // publish() stores one review with each article, so four reviews less three leave one.
  EXPECT_EQ(count("SELECT count(*) FROM Review"), 1);
  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(site.date_folder()))
    left.insert(e.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"040404.htm", "qx-040404-1.htm"}));
  // Sub-pages 12 (and 11), then 1; the index page with the more-link of what is left.
  const fs::path folder = site.root() / "news" / "sports";
  for (const char* sub : {"sports_12.htm", "sports_11.htm", "sports_1.htm"})
    EXPECT_TRUE(fs::exists(folder / sub)) << sub;
  // The article that is left sits on page 2, but nothing was deleted from that page, so it is not
  // rewritten. publish() writes no list pages, so the file does not exist at all.
  EXPECT_FALSE(fs::exists(folder / "sports_2.htm"));
  // The fixture's index template is the more-link, a bar and the titles, each with a comma. The
  // link names sports_2.htm because the one article left is on page 2, and the loop prints
  // "kept,".
  EXPECT_TRUE(has(read_file(folder / "Index.htm"), "index sports_2.htm|<!--Content Start-->kept,"));
  EXPECT_EQ(read_file(site.root() / "special" / "five.htm"),
            "topic five\r\n");                           // once, and no trailer line
  EXPECT_TRUE(fs::exists(folder / ".." / "Index.htm"));  // the parent category's page
}

// ed holds `news|del` and boss `news|he|del`. The first key covers the user's own articles, and
// the one with `he` covers those of others too.
TEST_F(ListActionsTest, DeletingAnotherUsersArticleNeedsTheHeKey) {
  const std::string own = site.publish({.title = "own", .user = "ed", .file_name = "010101"});
  const std::string other =
      site.publish({.title = "other", .user = "admin", .file_name = "020202"});
  // The order of the DelID fields matters: ed's own article comes first and is deleted before the
  // other one is refused. The refusal does not bring the first one back.
  const auto run = site.as(
      "ed",
      ListSite::list_query({{"result", "exe"}, {"exe", "del"}, {"DelID", own}, {"DelID", other}}));
  EXPECT_TRUE(has(run->response.body(), "You do not have the permission for this action."));
  EXPECT_EQ(count("SELECT count(*) FROM News WHERE NewsID = ?", {own}),
            0);  // the first stays deleted
  EXPECT_EQ(count("SELECT count(*) FROM News WHERE NewsID = ?", {other}), 1);
  // Deletes the article that ed was refused, which is the last one, so the whole table can be
  // counted afterwards.
  const auto boss =
      site.as("boss", ListSite::list_query({{"result", "exe"}, {"exe", "del"}, {"DelID", other}}));
  EXPECT_EQ(count("SELECT count(*) FROM News"), 0);
}

TEST_F(ListActionsTest, MoveChecks) {
  // The article belongs to ed, so the key `news|move` is enough and the cases below turn on the
  // target category alone.
  const std::string id = site.publish({.title = "a", .user = "ed"});
  // Limits ed to the categories 4 and 9. Category 12 is created below so that its refusal comes
  // from this list and not from a missing category.
  site.db().execute(
      "UPDATE UserManage SET Purview = 'IUser', CategoryID = '4, 9' WHERE UserName = 'ed'");
  site.db().execute(
      "INSERT INTO Category (CategoryID, CategoryParent, CategoryPath) VALUES (9, '0', 'nine'), "
      "(12, '0', 'twelve')");
  // The cases run in this order on the same article. The first three are refused and leave it in
  // 17, the last ID of its chain "3,17". The fourth really moves it, so it has to stay last: after
  // it, 17 would no longer be the article's own category.
  const struct {
    const char* user;
    const char* target;
    const char* message;
  } cases[] = {
      {"admin", "", "Choose the category to move the articles to."},
      {"admin", "17", "The articles are already in that category."},
      {"ed", "12",
       "<u>You may move articles only into your own categories.</u> Choose one of them."},
      {"ed", "9", "The selected articles have been moved."},
  };
  for (const auto& c : cases) {
    const auto run = site.as(
        c.user,
        ListSite::list_query(
            {{"result", "exe"}, {"exe", "move"}, {"DelID", id}, {"NewCategory", c.target}}));
    EXPECT_TRUE(has(run->response.body(), c.message)) << c.user << " -> " << c.target << "\n"
                                                      << run->response.body();
  }
  // The column holds the chain of IDs from the top category down. Category 9 has no parent, so its
  // chain is "9" alone, where an article in sports has "3,17".
  EXPECT_EQ(site.db().query("SELECT CategoryID FROM News").field(0).text(), "9");
}

TEST_F(ListActionsTest, AMovedArticleIsPublishedAsOnePageInItsNewCategory) {
  // Takes the default file name 093005 and has three pages on disk, so the move has to clear away
  // 093005.htm, 093005-2.htm, 093005-3.htm and the review page.
  const std::string id = site.publish({.title = "Long read", .page = 7, .pages = 3});
  site.publish({.title = "kept", .page = 7, .file_name = "040404"});
  const auto run = site.as(
      "admin", ListSite::list_query(
                   {{"result", "exe"}, {"exe", "move"}, {"DelID", id}, {"NewCategory", "8"}}));
  EXPECT_FALSE(has(run->response.body(), " Error ")) << run->response.body();
  store::Cursor row = site.db().query("SELECT CategoryID, PageNo FROM News WHERE NewsID = ?", {id});
  EXPECT_EQ(row.field("CategoryID").text(), "8");
  // The page number belongs to the category: 7 in sports means nothing in category 8, which holds
  // no articles yet, so the moved one starts on page 1.
  EXPECT_EQ(row.field("PageNo").integer(), 1);
  EXPECT_FALSE(fs::exists(site.date_folder() / "093005.htm"));
  EXPECT_FALSE(fs::exists(site.date_folder() / "093005-3.htm"));
  EXPECT_FALSE(fs::exists(site.date_folder() / "qx-093005-1.htm"));
  // The date folder keeps its name under the new category's path, and the extension becomes that
  // category's `shtml`.
  const fs::path moved = site.root() / "eight" / "20050301";
  // The page is built from category 8's template, a heading of level 2 and the content, not from
  // that of sports. The whole body, between its content markers, stands in the one file.
  EXPECT_TRUE(
      has(read_file(moved / "093005.shtml"),
          "\r\n<h2>Long read</h2><!--Content Start-->body of Long read<!--Content End-->\r\n"));
  // The review page is made anew from the ReviewTemplet that the fixture puts into Config, with
  // the title filled in.
  EXPECT_TRUE(has(read_file(moved / "qx-093005-1.shtml"), "\r\nreviews of Long read\r\n"));
  // The sub-page the article left is rewritten as well. The other article on page 7 keeps that
  // page in use and appears in the index.
  EXPECT_TRUE(fs::exists(site.root() / "news" / "sports" / "sports_7.htm"));
  EXPECT_TRUE(has(read_file(site.root() / "news" / "sports" / "Index.htm"), "kept,"));
}

TEST_F(ListActionsTest, ApprovalChangesFlagsAndRewritesEachTopicOnce) {
  // Both topics get a row, with the file names t7 and t17, because rewriting the page of a topic
  // without a row would end the request.
  for (int topic : {7, 17})
    site.db().execute(
        "INSERT INTO SpecialtyNews (SpecialtyNewsID, SpecialtyID, FileName, Content, InputDate) "
        "VALUES "
        "(?, 1, ?, 'topic', '2005-01-01 00:00:00')",
        {topic, "t" + std::to_string(topic)});
  host::FieldList fields = {{"result", "exe"}, {"exe", "deauditing"}};
  int n = 0;
  // The articles get the file names 00001 to 00005. Topic 0 means no topic and has no row, so it
  // has to be passed over. Topic 7 comes twice, with an article without a topic in between.
  for (int topic : {7, 0, 7, 17, 0})
    fields.emplace_back(
        "DelID",
        site.publish({.title = "a", .topic = topic, .file_name = "0000" + std::to_string(++n)}));
  const auto run = site.as("admin", ListSite::list_query(fields));
  EXPECT_TRUE(has(run->response.body(), "The selected articles have been withdrawn."));
  // publish() stores articles as approved, with Auditing -1, and withdrawing sets it to 0.
  EXPECT_EQ(count("SELECT count(*) FROM News WHERE Auditing = 0"), 5);
  EXPECT_TRUE(fs::exists(site.root() / "special" / "t7.htm"));
  EXPECT_TRUE(fs::exists(site.root() / "special" / "t17.htm"));

  // Index 1 is the `exe` pair, so the same five ticked articles are sent again with the other
  // action. Putting a field in front of it would break this.
  fields[1].second = "auditing";
  // Makes the articles someone else's for both ed and boss. ed's `news|auditing` is then not
  // enough, while boss's `news|he|auditing` is.
  site.db().execute("UPDATE News SET InputUser = 'admin'");
  const auto refused = site.as("ed", ListSite::list_query(fields));
  EXPECT_TRUE(has(refused->response.body(), "You do not have the permission"));
  const auto approved = site.as("boss", ListSite::list_query(fields));
  // Approved is -1, not 1, so a query for approved articles has to compare with that value.
  EXPECT_EQ(count("SELECT count(*) FROM News WHERE Auditing = -1"), 5);
}

// Moving, approving and withdrawing name the user and the time as the
// articles' last change; a refused run and the articles it did not reach keep theirs.
TEST_F(ListActionsTest, MovesAndApprovalsNameWhoChangedTheArticlesLast) {
  const std::string a = site.publish({.title = "a", .file_name = "010101"});
  const std::string b = site.publish({.title = "b", .file_name = "020202"});
  const std::string c = site.publish({.title = "c", .file_name = "030303"});
  // Gives all three rows a known earlier change, so a row that a run leaves alone can be told from
  // one it stamps.
  site.db().execute("UPDATE News SET ChangedBy = 'old', ChangedAt = '2001-01-01 00:00:00'");
  const auto changed = [&](const std::string& id) {
    store::Cursor row =
        site.db().query("SELECT ChangedBy, ChangedAt FROM News WHERE NewsID = ?", {id});
    return row.field(0).text() + " " + row.field(1).text();
  };
  // The runs build on one another, so `expected` is the state after all runs so far. Article b
  // goes from old to boss in the first run, keeps boss through the second and third, and becomes
  // admin's in the fourth. A run added in the middle changes the expectations of those after it.
  const struct {
    const char* user;
    host::FieldList fields;
    std::vector<std::string> expected;  // of a, b, c
  } runs[] = {
      {"boss",
       {{"result", "exe"}, {"exe", "deauditing"}, {"DelID", a}, {"DelID", b}},
       {"boss 2005-03-01 09:30:05", "boss 2005-03-01 09:30:05", "old 2001-01-01 00:00:00"}},
      {"admin",
       {{"result", "exe"}, {"exe", "move"}, {"DelID", c}, {"NewCategory", "8"}},
       {"boss 2005-03-01 09:30:05", "boss 2005-03-01 09:30:05", "admin 2005-03-01 09:30:05"}},
      {"ed",  // without the key for others' articles: nothing changes
       {{"result", "exe"}, {"exe", "auditing"}, {"DelID", a}},
       {"boss 2005-03-01 09:30:05", "boss 2005-03-01 09:30:05", "admin 2005-03-01 09:30:05"}},
      {"admin",
       {{"result", "exe"}, {"exe", "auditing"}, {"DelID", b}},
       {"boss 2005-03-01 09:30:05", "admin 2005-03-01 09:30:05", "admin 2005-03-01 09:30:05"}},
  };
  for (const auto& r : runs) {
    const auto run = site.as(r.user, ListSite::list_query(r.fields));
    EXPECT_EQ((std::vector<std::string>{changed(a), changed(b), changed(c)}), r.expected)
        << r.user << " " << r.fields[1].second << "\n"
        << run->response.body();
  }
}

TEST_F(ListActionsTest, ATopicWithoutItsRowEndsTheRequest) {
  // No row 99 is put into SpecialtyNews, so the topic's page cannot be rewritten after the article
  // has gone.
  const std::string id = site.publish({.title = "orphan", .topic = 99});
  const auto run =
      site.as("admin", ListSite::list_query({{"result", "exe"}, {"exe", "del"}, {"DelID", id}}));
  EXPECT_TRUE(has(run->response.body(), "The special topic of the article no longer exists."));
  EXPECT_FALSE(has(run->response.body(), "have been deleted"));
  // The article's row is already deleted when the missing topic is noticed, and it stays deleted
  // although the page gives no success message.
  EXPECT_EQ(count("SELECT count(*) FROM News"), 0);
}

TEST_F(ListActionsTest, PagesRewrittenByADeleteOrAMoveHaveTheirNavigationBar) {
  // The fixture's own templates have no navigation tag. Here the index and the sub-page both get
  // one, with a bar after it that sets it apart from the link that follows.
  site.db().execute(
      "UPDATE Category SET CategoryIndexTemplet = 'index [qx:navigation]|[qx:more]|[qx:loop "
      "qx:newscount=50][qx:title],[/qx:loop]', CategorySubPageTemplet = 'sub "
      "[qx:navigation]|[qx:nextpage]' WHERE CategoryID = 17");
  // Both actions get the same fields; a delete goes through with NewCategory present too. The
  // title of the article is the name of the action.
  for (const char* exe : {"del", "move"}) {
    const std::string id = site.publish({.title = exe, .page = 2, .file_name = "010101"});
    // With this article on page 3, the index's more-link has to name sports_3.htm once the other
    // article has left page 2.
    site.publish({.title = "kept", .page = 3, .file_name = "040404"});
    const auto run = site.as(
        "admin", ListSite::list_query(
                     {{"result", "exe"}, {"exe", exe}, {"DelID", id}, {"NewCategory", "8"}}));
    EXPECT_FALSE(has(run->response.body(), " Error ")) << exe << run->response.body();
    const fs::path folder = site.root() / "news" / "sports";
    for (const char* file : {"Index.htm", "sports_2.htm", "sports_1.htm"}) {
      const std::string page = read_file(folder / file);
      // A tag that was not filled in would still stand in the page with its opening bracket and
      // prefix.
      EXPECT_FALSE(has(page, "[qx:")) << exe << " " << file << "\n" << page;
      // The bar starts at the site's own address, taken from YourDomain in Config, which the
      // fixture sets.
      EXPECT_TRUE(has(page, "<a href='http://www.example'>")) << exe << " " << file;
      // The parent category is a link and ends in a closing tag; the category itself comes last as
      // plain text.
      EXPECT_TRUE(has(page, "> News</a> > Sports")) << exe << " " << file << "\n" << page;
    }
    EXPECT_TRUE(has(read_file(folder / "Index.htm"), "|sports_3.htm|")) << exe;
    // The second round publishes the same two file names again, so the rows of the first round
    // have to go. Otherwise its kept article would be listed as well.
    site.db().execute("DELETE FROM News");
  }
}

TEST_F(ListActionsTest, AFailedDeleteOrMoveLeavesTheArticleWithItsPages) {
  const std::string id = site.publish({.title = "stays", .pages = 2});
  // Both fail at the row.
  site.db().execute_script(
      site.db().dialect().kind() == store::EngineKind::kSqlite
          ? "CREATE TRIGGER NoDelete BEFORE DELETE ON News BEGIN SELECT RAISE(ABORT, 'held'); END; "
            "CREATE TRIGGER NoMove BEFORE UPDATE OF CategoryID ON News BEGIN SELECT RAISE(ABORT, "
            "'held'); END"
          : "CREATE FUNCTION held() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE "
            "EXCEPTION 'held'; END $$; CREATE TRIGGER NoDelete BEFORE DELETE ON News FOR EACH "
            "ROW EXECUTE FUNCTION held(); CREATE TRIGGER NoMove BEFORE UPDATE OF CategoryID ON "
            "News FOR EACH ROW EXECUTE FUNCTION held()");
  // Neither action may succeed, so the second round can use the same article as the first.
  for (const char* exe : {"del", "move"}) {
    const auto run = site.as(
        "admin", ListSite::list_query(
                     {{"result", "exe"}, {"exe", exe}, {"DelID", id}, {"NewCategory", "8"}}));
    EXPECT_TRUE(has(run->response.body(), " Error ")) << exe << run->response.body();
    EXPECT_EQ(count("SELECT count(*) FROM News WHERE NewsID = ? AND CategoryID = '3,17'", {id}), 1)
        << exe;
    // The files have to outlast the failed row change. Removing them before the row is changed
    // would leave an article without pages here.
    for (const char* file : {"093005.htm", "093005-2.htm", "qx-093005-1.htm"})
      EXPECT_TRUE(fs::exists(site.date_folder() / file)) << exe << " " << file;
  }
}

// The rows of a delete go in one transaction; an article whose row cannot
// go still stops the delete where it stands, as a transaction each did.
TEST_F(ListActionsTest, ADeleteStoppedAtOneRowKeepsWhatWentBeforeIt) {
  const std::string gone = site.publish({.title = "gone", .file_name = "010101", .pages = 2});
  const std::string held = site.publish({.title = "held", .file_name = "020202"});
  const std::string after = site.publish({.title = "after", .file_name = "030303"});
  // The trigger fails for one title and lets the others pass. The PostgreSQL function has to
  // return OLD for those: a BEFORE DELETE row trigger that returns null makes the server skip the
  // row without an error.
  site.db().execute_script(
      site.db().dialect().kind() == store::EngineKind::kSqlite
          ? "CREATE TRIGGER NoDelete BEFORE DELETE ON News WHEN OLD.Title = 'held' BEGIN SELECT "
            "RAISE(ABORT, 'held'); END"
          : "CREATE FUNCTION held() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF OLD.Title = "
            "'held' THEN RAISE EXCEPTION 'held'; END IF; RETURN OLD; END $$; CREATE TRIGGER "
            "NoDelete BEFORE DELETE ON News FOR EACH ROW EXECUTE FUNCTION held()");
  const auto run = site.as(
      "admin",
      ListSite::list_query(
          {{"result", "exe"}, {"exe", "del"}, {"DelID", gone}, {"DelID", held}, {"DelID", after}}));
  EXPECT_TRUE(has(run->response.body(), " Error ")) << run->response.body();
  // The failure in the middle must not undo the row before it. This needs care inside one
  // transaction: PostgreSQL refuses further statements after an error until a rollback, at least
  // to a savepoint, whereas SQLite's ABORT undoes just the failing statement.
  EXPECT_EQ(count("SELECT count(*) FROM News WHERE NewsID = ?", {gone}), 0);
  EXPECT_EQ(count("SELECT count(*) FROM News WHERE NewsID = ?", {held}), 1);
  // This article's own row could be deleted, but the run ends before it gets there.
  EXPECT_EQ(count("SELECT count(*) FROM News WHERE NewsID = ?", {after}), 1);
  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(site.date_folder()))
    left.insert(e.path().filename().string());
  // The files follow the rows: both pages and the review page of the deleted article are gone, and
  // those of the other two are complete.
  EXPECT_EQ(left, (std::set<std::string>{"020202.htm", "qx-020202-1.htm", "030303.htm",
                                         "qx-030303-1.htm"}));
}

TEST_F(ListActionsTest, AMoveToACategoryHoldingTheSameNameTakesTheNextFreeSecond) {
  // Both articles have the default file name 093005 and the same date folder name. publish()
  // writes the files of chain "8" below news/sports too, so in category 8 the name is taken by the
  // row, not by a file.
  const std::string there = site.publish({.title = "in eight", .chain = "8"});
  const std::string moved = site.publish({.title = "moving"});
  const auto run = site.as(
      "admin", ListSite::list_query(
                   {{"result", "exe"}, {"exe", "move"}, {"DelID", moved}, {"NewCategory", "8"}}));
  EXPECT_FALSE(has(run->response.body(), " Error ")) << run->response.body();
  EXPECT_EQ(count("SELECT count(*) FROM News WHERE NewsID = ? AND FileName = '093005'", {there}),
            1);
  // The name is a time of day, so the one after 093005 is 093006. The article that was there first
  // keeps its name.
  EXPECT_EQ(count("SELECT count(*) FROM News WHERE NewsID = ? AND FileName = '093006' AND "
                  "CategoryID LIKE '%8'",
                  {moved}),
            1);
}

// A delete under way has taken the row but not yet its pages: the name is
// not free, or that delete would then remove the moved article's pages.
TEST_F(ListActionsTest, AMoveSkipsANameWhosePagesAreStillThere) {
  // Asks for the category's folder and extension rather than spelling them out, so the file lies
  // exactly where a moved article's page would go. There is no article row for it.
  const site::CategoryFolder eight = site::category_folder(site.db(), {"8"});
  testing::write_file(site.root() / eight.path / "20050301" / ("093005." + eight.ext), "page");
  const std::string moved = site.publish({.title = "moving"});
  const auto run = site.as(
      "admin", ListSite::list_query(
                   {{"result", "exe"}, {"exe", "move"}, {"DelID", moved}, {"NewCategory", "8"}}));
  EXPECT_FALSE(has(run->response.body(), " Error ")) << run->response.body();
  EXPECT_EQ(count("SELECT count(*) FROM News WHERE NewsID = ? AND FileName = '093006'", {moved}),
            1);
}

TEST_F(ListActionsTest, MovedArticlesNeverOverfillTheTargetsLastPage) {
  // With three articles to a page and two already on page 1, one of the four moved articles fits
  // there and the other three fill page 2. Giving all four the number of the last page would make
  // it six.
  site.db().execute("UPDATE Category SET PageSize = 3 WHERE CategoryID = 8");
  for (const char* name : {"000001", "000002"})
    site.publish({.title = name, .chain = "8", .file_name = name});
  host::FieldList fields = {{"result", "exe"}, {"exe", "move"}, {"NewCategory", "8"}};
  for (const char* name : {"010101", "020202", "030303", "040404"})
    fields.emplace_back("DelID", site.publish({.title = name, .file_name = name}));
  const auto run = site.as("admin", ListSite::list_query(fields));
  EXPECT_FALSE(has(run->response.body(), " Error ")) << run->response.body();
  std::vector<int> per_page;
  // Counts per PageNo in ascending order. The chain is compared as a whole, "8", which the stored
  // and the moved articles share.
  for (store::Cursor c = site.db().query(
           "SELECT count(*) FROM News WHERE CategoryID = '8' GROUP BY PageNo ORDER BY PageNo");
       !c.eof(); c.next())
    per_page.push_back(static_cast<int>(c.field(0).integer()));
  EXPECT_EQ(per_page, (std::vector<int>{3, 3}));
}

// Values are compared whole: "1" and "2" are added although both occur inside "12", and the second
// "12" is dropped.
TEST(AddDistinct, KeepsFirstAppearances) {
  std::vector<std::string> list;
  for (const char* v : {"12", "1", "12", "2"}) news::add_distinct(list, v);
  EXPECT_EQ(list, (std::vector<std::string>{"12", "1", "2"}));
}

}  // namespace
}  // namespace orvo::testing
