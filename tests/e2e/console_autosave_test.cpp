// The editor's kept text over HTTP: Autosave.asp keeps, reads and drops the
// logged-in user's text per target, answers a script 401 without a session
// and refuses other sites; a stored ADD or Modify drops the text of its
// form; the home lists what is kept, the editor names the session time-out.
// (What a kept text does to a draft: console_autosave_draft_test.cpp; the
// texts here are an article's, or a new one's that makes no draft.)
#include <gtest/gtest.h>

#include "app/instance.h"
#include "console/console_site.h"
#include "store/autosave.h"
#include "store/database.h"

namespace orvo::testing {
namespace {

// One address serves it all: a POST with Fields keeps a text, a POST with Drop removes it, and a
// GET reads it back.
constexpr const char* kPage = "/admin/news/Autosave.asp";

// Requests go through the site's HTTP client, while db is a second way into the same database,
// used to see what was really stored whatever the session may read.
class ConsoleAutosaveTest : public ::testing::Test {
 protected:
  ConsoleAutosaveTest() : db(store::Database::open(site.paths().db)) { site.log_in(); }

  // Fields is itself an urlencoded form carried as a single value, so its own ampersands and
  // percent signs belong to the text.
  httplib::Result keep(const std::string& target, const std::string& fields) {
    return site.post(kPage, {{"Target", target}, {"Fields", fields}});
  }
  // Reads the administrator's text straight from the store, so it works without a session too. The
  // "(none)" marker keeps a missing row apart from a text kept empty.
  std::string kept(const std::string& target) {
    store::Cursor c = store::autosave::read(db, "admin", target);
    return c.eof() ? "(none)" : c.field("Fields").text();
  }
  std::string body_of(const std::string& target) {
    auto res = site.get(target);
    return res ? res->body : "";
  }
  // The editor form at `query`, sent with `typed` over what it holds.
  httplib::Result send_editor(const std::string& query, const httplib::Params& typed) {
    // The form is fetched first because the save needs its FormToken and, for a change, the stored
    // values that the test does not type.
    const std::string page = body_of("/admin/news/NewsAdd.asp" + query);
    httplib::Params fields;
    // A name the page does not hold is left out of the request, not sent empty.
    for (const char* name : {"result", "FormToken", "CategoryName", "NewsID", "FileName",
                             "DatePath", "OldSpecialtyNewsID", "CategoryID", "Content"})
      if (const auto value = field_value(page, name)) fields.emplace(name, *value);
    // Params is a multimap, so inserting alone would send the old value beside the typed one.
    // Erasing runs as a loop of its own, since in a shared loop a name typed twice would lose its
    // first value.
    for (const auto& field : typed) fields.erase(field.first);
    for (const auto& field : typed) fields.insert(field);
    return site.post("/admin/news/NewsSave.asp", fields);
  }

  // Declared before db because members are built in this order: the database path comes from the
  // site, which must also outlive the connection.
  ConsoleSite site;
  store::Database db;
};

TEST_F(ConsoleAutosaveTest, KeepsReadsReplacesAndDropsTheUsersText) {
  auto saved = keep("news:5", "CategoryID=1&Title=Ferry+times&Content=%3Cp%3EMonday%3C%2Fp%3E");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->status, 200) << saved->body;
  // The target is an article, so the answer has no draft_id.
  EXPECT_EQ(saved->body, "{\"saved_at\":\"2024-05-06 07:08:09\"}");
  EXPECT_EQ(saved->get_header_value("Cache-Control"), "no-store");

  // Thirty seconds later, so that the read below can tell the second text's time from the first's.
  site.clock().set({2024, 5, 6, 7, 8, 39});
  ASSERT_EQ(keep("news:5", "CategoryID=1&Title=Ferry+times+2")->status, 200);
  auto read = site.get(std::string(kPage) + "?Target=news:5");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->status, 200);
  EXPECT_EQ(read->body,
            "{\"saved_at\":\"2024-05-06 07:08:39\",\"now\":\"2024-05-06 07:08:39\","
            "\"fields\":\"CategoryID=1\\u0026Title=Ferry+times+2\"}");
  // Two texts for the same user and target leave one row: the second replaced the first.
  EXPECT_EQ(db.query("SELECT count(*) FROM EditorAutosave").field(0).integer(), 1);

  auto none = site.get(std::string(kPage) + "?Target=news:6");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->status, 404);

  auto dropped = site.post(kPage, {{"Target", "news:5"}, {"Drop", "1"}});
  ASSERT_TRUE(dropped);
  EXPECT_EQ(dropped->body, "{\"dropped\":1}");
  EXPECT_EQ(kept("news:5"), "(none)");
}

// The refused rows cover an article number of zero, an unknown kind of target, a missing target, a
// missing text, raw markup that is not urlencoded, and Fields sent twice. An empty text is
// accepted, and so is a draft target for which this test made no draft.
TEST_F(ConsoleAutosaveTest, RefusesWhatIsNoTargetOrNoUrlencodedForm) {
  const struct {
    httplib::Params fields;
    int status;
  } cases[] = {
      {{{"Target", "news:0"}, {"Fields", "Title=a"}}, 400},
      {{{"Target", "page:1"}, {"Fields", "Title=a"}}, 400},
      {{{"Fields", "Title=a"}}, 400},
      {{{"Target", "new"}}, 400},
      {{{"Target", "new"}, {"Fields", "Title=<b>"}}, 400},
      {{{"Target", "new"}, {"Fields", "Title=a"}, {"Fields", "Title=b"}}, 400},
      {{{"Target", "draft:7"}, {"Fields", ""}}, 200},
  };
  for (const auto& c : cases) {
    auto res = site.post(kPage, c.fields);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status) << res->body;
  }
  // The single row is that of the last case, so the refused requests stored nothing.
  EXPECT_EQ(db.query("SELECT count(*) FROM EditorAutosave").field(0).integer(), 1);
}

TEST_F(ConsoleAutosaveTest, WithoutASessionAScriptGets401AndOtherSitesAreRefused) {
  ASSERT_EQ(keep("news:3", "Title=Mine")->status, 200);
  // The session is still valid here, so the 403 comes from the headers that name another site and
  // not from a missing login.
  auto foreign =
      site.post(kPage, {{"Target", "news:3"}, {"Fields", "Title=Theirs"}},
                {{"Origin", "http://elsewhere.example"}, {"Sec-Fetch-Site", "cross-site"}});
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->status, 403);
  // From here on the requests carry no session. A script gets a plain 401, which it can act on.
  site.forget_cookie();
  auto posted = keep("news:3", "Title=Lost");
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->status, 401);
  auto read = site.get(std::string(kPage) + "?Target=news:3");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->status, 401);
  // Neither the foreign request nor the one without a session changed the text kept at the start.
  EXPECT_EQ(kept("news:3"), "Title=Mine");
}

TEST_F(ConsoleAutosaveTest, AStoredFormDropsItsTextARefusedOneKeepsIt) {
  // Typed no title nor body yet: a new article's text, no draft.
  ASSERT_EQ(keep("new", "Keyword=roof")->status, 200);
  // A bystander: storing a new article must not drop the text of another target.
  ASSERT_EQ(keep("draft:3", "Title=Draft")->status, 200);
  // A title of blanks counts as missing, so the form is refused with 422 and the typed text has to
  // survive.
  auto refused =
      send_editor("?CategoryID=1", {{"CategoryID", "1"}, {"Title", "  "}, {"Content", "x"}});
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 422);
  EXPECT_EQ(kept("new"), "Keyword=roof");

  // The same form with a real title is stored and answered with a redirect. Only then does the
  // text under "new" go.
  auto added = send_editor("?CategoryID=1",
                           {{"CategoryID", "1"}, {"Title", "Roof"}, {"Content", "<p>done</p>"}});
  ASSERT_TRUE(added);
  ASSERT_EQ(added->status, 303) << added->body;
  EXPECT_EQ(kept("new"), "(none)");
  EXPECT_EQ(kept("draft:3"), "Title=Draft");

  // The article just added has the highest ID, and its text is kept under that number.
  const std::string id = db.query("SELECT max(NewsID) FROM News").field(0).text();
  ASSERT_EQ(keep("news:" + id, "Title=Roof+again")->status, 200);
  // Kept again so that the change below can show the reverse: a stored Modify drops its article's
  // text and leaves the new article's alone.
  ASSERT_EQ(keep("new", "Keyword=next")->status, 200);
  auto changed = send_editor("?NewsID=" + id, {{"Title", "Roof again"}});
  ASSERT_TRUE(changed);
  ASSERT_EQ(changed->status, 303) << changed->body;
  EXPECT_EQ(kept("news:" + id), "(none)");
  EXPECT_EQ(kept("new"), "Keyword=next");
}

TEST_F(ConsoleAutosaveTest, TheHomeListsKeptTextsAndTheEditorKnowsTheTimeOut) {
  // A user without the draft keys: his new article's text stays a kept text.
  app::set_user(site.paths().root, "checker",
                {.password = "secret of checker", .system_set = "news|modify"});
  site.log_in("checker", "secret of checker");
  // The list is in the page but hidden while this user has no kept text.
  EXPECT_NE(body_of("/admin/base/menu.asp").find("id=\"unsaved\" hidden"), std::string::npos);
  // The title decodes to Ferry <times>, which the home has to show escaped. The category in the
  // text is needed too, as the link to a new article is built from it.
  ASSERT_EQ(keep("new", "CategoryName=News&CategoryID=1&Title=Ferry+%3Ctimes%3E")->status, 200);
  // An empty title still gets an entry, shown as "(no title)", and an article's link needs no more
  // than its ID.
  ASSERT_EQ(keep("news:9", "Title=")->status, 200);
  const std::string home = body_of("/admin/base/menu.asp");
  EXPECT_EQ(home.find("id=\"unsaved\" hidden"), std::string::npos);
  EXPECT_NE(home.find("<li data-target=\"new\"><a href=\"/admin/news/NewsAdd.asp?CategoryName=News"
                      "&amp;CategoryID=1\" class=\"unsaved-edit\">New article: Ferry &lt;times&gt;"
                      "</a>"),
            std::string::npos)
      << home;
  EXPECT_NE(home.find("<li data-target=\"news:9\"><a href=\"/admin/news/NewsAdd.asp?NewsID=9\" "
                      "class=\"unsaved-edit\">Article 9: (no title)</a>"),
            std::string::npos);

  site.log_in();
  // The setting is in minutes and the page gives seconds: 7 times 60 is the 420 expected in
  // data-timeout.
  db.execute("UPDATE Config SET STimeOut = 7");
  const std::string editor = body_of("/admin/news/NewsAdd.asp");
  EXPECT_NE(editor.find("<div id=\"autosave\" data-user=\"admin\" data-timeout=\"420\" "
                        "data-interval=\"30\""),
            std::string::npos);
  for (const char* id : {"autosave-offer", "autosave-restore", "autosave-discard"})
    EXPECT_TRUE(has_id(editor, id)) << id;
  EXPECT_NE(editor.find("<script src=\"/admin/console/autosave.js\" defer>"), std::string::npos);
  // The page naming the script is not enough: it must also be served, and it must call the address
  // tested here.
  auto script = site.get("/admin/console/autosave.js");
  ASSERT_TRUE(script);
  EXPECT_EQ(script->status, 200);
  EXPECT_NE(script->body.find("Autosave.asp"), std::string::npos);
}

}  // namespace
}  // namespace orvo::testing
