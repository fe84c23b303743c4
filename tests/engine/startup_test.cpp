/*
 * Runs the start-up of OrvoPronewssave against a site made by SiteFixture and checks the response,
 * session, server and log it leaves behind. The usual path is to change admin/conn.asp or the user
 * table, pass the map from add_user as the session, and call site.run, which hands back all four
 * for inspection. Where the context matters or a host object must be missing, the test takes the
 * objects of site.request and calls I_init itself. How far start-up got shows in the body:
 * failures over the database come before the head, while a refused login comes after it.
 */
#include <gtest/gtest.h>

#include "base/failure.h"
#include "engine/component.h"
#include "support/site_fixture.h"

namespace orvo::engine {
namespace {

using orvo::testing::expected_end;
using orvo::testing::expected_head;
using orvo::testing::SiteFixture;
using orvo::testing::suite_engine;
using orvo::testing::write_file;

// Searching backwards from position 0 can only match at index 0, so a prefix found further on does
// not count.
bool starts_with(const std::string& s, const std::string& prefix) {
  return s.rfind(prefix, 0) == 0;
}
bool ends_with(const std::string& s, const std::string& suffix) {
  // The size test must come first: with a shorter s the subtraction would wrap round and compare
  // would throw std::out_of_range.
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

TEST(DatabasePathOf, TakesTheQuotedPathAfterTheKey) {
  const struct {
    const char* include;
    const char* path;
  } cases[] = {
      {"<%QXData=\"../../../data/news.db\"%>", "../../../data/news.db"},
      {"Dim QXData QXData=\"db.mdb\" other=\"x\"", "db.mdb"},
      {"QXData=\"\"", ""},
      {"QXData='a.db\"", "a.db"},  // the one character after the key is skipped, whatever it is
  };
  // In the second case the bare QXData before the real key is passed over, and the path stops at
  // the next double quote, so other="x" stays out of it.
  for (const auto& c : cases) EXPECT_EQ(database_path_of(c.include), c.path) << c.include;
  // Refused in turn: the key in small letters, a path with no closing quote, no key at all, and a
  // key with nothing after it.
  for (const char* bad : {"qxdata=\"news.db\"", "QXData=\"news.db", "no key", "QXData="})
    EXPECT_THROW(database_path_of(bad), Failure) << bad;
}

TEST(StartUp, ALoggedInRequestWritesTheHeadAndSetsTheTimeOuts) {
  SiteFixture site;
  const auto session = site.add_user("editor", "", "news|add");
  const auto run = site.run({}, {}, session);
  // No result names an action: the news form preparation runs and fails for want of a category.
  const std::string& body = run->response.body();
  // The error line follows the head directly, with no other output between them.
  EXPECT_TRUE(starts_with(body, expected_head() + " Error ")) << body;
  EXPECT_TRUE(ends_with(body, " Routine : OrvoPronewssave.getnewsform" + expected_end())) << body;
  // No redirect means the session was taken as logged in, so the failure comes from the work after
  // the login check.
  EXPECT_FALSE(run->response.redirected_to());
  EXPECT_EQ(run->session.timeout(), 30);
  EXPECT_EQ(run->server.script_timeout(), 9999999);
  EXPECT_EQ(run->log.entries().size(), 1u);
}

// An action refused on the way ends the request early; its page still closes.
TEST(StartUp, ARefusedActionStillEndsThePage) {
  SiteFixture site;
  // The user has an empty class and no permissions, so the del action is refused.
  const auto run =
      site.run({{"result", "Specialty"}, {"action", "del"}}, {}, site.add_user("editor", "", ""));
  const std::string& body = run->response.body();
  EXPECT_TRUE(starts_with(body, expected_head())) << body;
  EXPECT_NE(body.find("<b>You may not do this.</b>"), std::string::npos) << body;
  // The table is closed and the page's end written although the action stopped early.
  EXPECT_TRUE(ends_with(body, " </TBODY></TABLE>\r\n" + expected_end())) << body;
}

TEST(StartUp, FindsTheKeySplitAcrossTwoLinesOfTheInclude) {
  SiteFixture site;
  // On PostgreSQL the include names the fixture's own database; otherwise the relative path is
  // used.
  const std::string named = suite_engine() == store::EngineKind::kPostgres
                                ? site.db_file()
                                : std::string("../../../data/news.db");
  const size_t half = named.size() / 2;
  // Both the key and the path are broken by a line end. The 21 characters of the relative path
  // split at 10, into "../../../d" and "ata/news.db", so the line ends must go before the key is
  // looked for and the path used.
  write_file(site.root() / "admin" / "conn.asp", "<%\r\nQXDa\r\nta=\"" + named.substr(0, half) +
                                                     "\r\n" + named.substr(half) + "\"\r\n%>");
  const auto run = site.run({}, {}, site.add_user("editor", "", ""));
  EXPECT_TRUE(starts_with(run->response.body(), expected_head()));
}

TEST(StartUp, AKeyInAnotherLetterCaseLeavesOnlyTheErrorLine) {
  SiteFixture site;
  write_file(site.root() / "admin" / "conn.asp", "<% qxdata=\"../../../data/news.db\" %>");
  const auto run = site.run({}, {}, site.add_user("editor", "", ""));
  const std::string& body = run->response.body();
  EXPECT_TRUE(starts_with(body, " Error the connection include names no database")) << body;
  EXPECT_TRUE(ends_with(body, " Routine : OrvoPronewssave.I_init")) << body;
  // The include is read before the head is written, so a failure there leaves a body without any
  // page markup.
  EXPECT_EQ(body.find("<html"), std::string::npos);
  ASSERT_EQ(run->log.entries().size(), 1u);
  EXPECT_TRUE(starts_with(run->log.entries()[0], "OrvoPro5 the connection include"));
}

TEST(StartUp, RefusedSessionsWriteTheHeadThenRedirectToTheLogin) {
  SiteFixture site;
  auto good = site.add_user("editor", "Admin", "");
  // Each altered session starts as a copy of the good one and differs in one field, so that field
  // alone causes the refusal.
  auto stale = good;
  stale["UserPassword"] = "$argon2id$an-old-hash";
  auto other_name = good;
  other_name["UserName"] = "EDITOR";
  const std::map<std::string, std::string> sessions[] = {
      {},
      stale,
      other_name,
      {{"UserName", "editor"}},
      {{"UserName", "' OR 1=1 --"}, {"UserPassword", "x"}}};
  for (const auto& session : sessions) {
    const auto run = site.run({{"result", "upindex"}}, {}, session);
    // The whole body is compared, not just its start: the requested upindex must add nothing after
    // the head.
    EXPECT_EQ(run->response.body(), expected_head());
    EXPECT_EQ(run->response.redirected_to(), "../index.htm");
    EXPECT_TRUE(run->log.entries().empty());
  }
}

TEST(StartUp, AUserWithAnEmptyStoredPasswordIsNotLoggedInByAnEmptySession) {
  SiteFixture site;
  // This row equals the empty session in both fields, so a plain comparison of name and password
  // would let it in.
  site.db().execute("INSERT INTO UserManage (UserName, UserPassword) VALUES ('', '')");
  const auto run = site.run({}, {}, {{"UserName", ""}, {"UserPassword", ""}});
  EXPECT_EQ(run->response.redirected_to(), "../index.htm");
}

TEST(StartUp, ReadsTheUsersClassAndPermissions) {
  SiteFixture site;
  const auto session = site.add_user("editor", "IUser", "news|add,news|del");
  auto run = site.request({}, {}, session);
  // Calling I_init on a page held by the test keeps the context readable afterwards.
  OrvoPronewssave page(run->objects());
  page.I_init();
  EXPECT_EQ(page.context().user_class, "IUser");
  EXPECT_EQ(page.context().permissions, "news|add,news|del");
  EXPECT_EQ(page.context().user_name, "editor");
  EXPECT_EQ(page.context().language, "en");
  EXPECT_EQ(page.context().remote_image_extensions, "jpg|bmp|png|gif|swf|jpeg");
}

TEST(StartUp, AMissingDatabaseIsAnErrorNotAnEmptyNewOne) {
  SiteFixture site;
  write_file(site.root() / "admin" / "conn.asp", "QXData=\"../../../data/other.db\"");
  const auto run = site.run({}, {}, site.add_user("editor", "", ""));
  EXPECT_TRUE(starts_with(run->response.body(), " Error unable to open database file"));
  // SQLite can create a missing file when it opens one, so the test also checks that none
  // appeared.
  EXPECT_FALSE(std::filesystem::exists(site.root().parent_path() / "data" / "other.db"));
}

TEST(StartUp, MissingHostObjectsFailThroughTheErrorHandler) {
  SiteFixture site;
  auto run = site.request({}, {}, site.add_user("editor", "", ""));
  ObjectContext objects = run->objects();
  // Only the local copy loses its server. The response and log are still those of run, where the
  // error is then looked for.
  objects.server = nullptr;
  OrvoPronewssave page(objects);
  // I_init has to return normally here; an exception leaving it would fail the test.
  page.I_init();
  EXPECT_TRUE(starts_with(run->response.body(), " Error Object required: Server"));
  ASSERT_EQ(run->log.entries().size(), 1u);
}

}  // namespace
}  // namespace orvo::engine
