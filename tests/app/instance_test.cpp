/*
 * Tests what create_instance puts on disk and into the database, and how set_user adds and changes
 * accounts. Each test works in a temporary folder of its own, calls the real functions and then
 * mostly reads the files or reopens the database to see what was stored. One test goes further and
 * runs the administration component on a copied instance, with request, session and response
 * objects held in memory.
 */
#include "app/instance.h"

#include <gtest/gtest.h>

#include "app/serve.h"
#include "base/clock.h"
#include "host/local_server.h"
#include "host/memory_host.h"
#include "host/request_fields.h"
#include "news/html_clean.h"
#include "store/database.h"
#include "store/password.h"
#include "support/site_fixture.h"

namespace orvo::app {
namespace {

namespace fs = std::filesystem;

using orvo::testing::read_file;
using orvo::testing::TempDir;

TEST(Init, MakesTheInstanceLayout) {
  TempDir dir;
  const InstancePaths paths(dir.path() / "site");
  // With no password in the options init makes one up, and the result is where the caller learns
  // it.
  const InitResult result = create_instance(paths.root, {});
  EXPECT_TRUE(result.password_generated);
  EXPECT_GE(result.admin_password.size(), 12u);
  for (const auto& file :
       {std::filesystem::path(paths.db), paths.admin / "conn.asp", paths.admin / "language" / "en",
        paths.admin / "language" / "zh-CN", paths.admin / "Images" / "site.css",
        paths.admin / "inc" / "orvo_en.js", paths.admin / "inc" / "orvo_zh-CN.js",
        paths.admin / "Images" / "err_bot.gif", paths.admin / "Images" / "bar5.gif"})
    EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
  EXPECT_TRUE(std::filesystem::is_directory(paths.page_folder));
  // Counted from public/admin/news, three steps up reach the instance's root, so the path still
  // holds when the whole folder is moved.
  EXPECT_NE(read_file(paths.admin / "conn.asp").find("QXData=\"../../../data/news.db\""),
            std::string::npos);
  EXPECT_NE(read_file(paths.admin / "inc" / "orvo_en.js").find("function menugo"),
            std::string::npos);

  store::Database db = store::Database::open(paths.db);
  store::Cursor admin =
      db.query("SELECT UserPassword, Purview FROM UserManage WHERE UserName = 'admin'");
  EXPECT_EQ(admin.field("Purview").text(), "Admin");
  // The stored value must differ from the password and still verify against it, which shows that a
  // hash was stored.
  EXPECT_NE(admin.field("UserPassword").text(), result.admin_password);
  EXPECT_TRUE(store::verify_password(admin.field("UserPassword").text(), result.admin_password));
  EXPECT_EQ(db.query("SELECT Language FROM Config").field("Language").text(), "en");
  EXPECT_EQ(db.query("SELECT IndexPath FROM IndexManage").field("IndexPath").text(), "index.htm")
      << "relative to the site root, so that a copy writes its own";
}

// A copy (a restore, a move) of an instance refreshes its own site index
// page: the administration page's "upindex" run on the copy's folder.
TEST(Init, ACopiedInstanceWritesItsOwnSiteIndexPage) {
  TempDir dir;
  const InstancePaths original(dir.path() / "original");
  create_instance(original.root, {.admin_password = "copy-test-pw", .demo = true});
  // Removed before the copy is made, so neither folder has the page. Whichever has it afterwards
  // is the one the component wrote to.
  std::filesystem::remove(original.site_root / "index.htm");
  std::filesystem::copy(original.root, dir.path() / "copy",
                        std::filesystem::copy_options::recursive);
  const InstancePaths copy(dir.path() / "copy");

  store::Database db = store::Database::open(copy.db);
  host::FieldRequest request(
      {{"result", "upindex"}, {"CategoryID", "1"}}, {},
      {{"SERVER_NAME", "copy.example"}, {"PATH_INFO", "/admin/news/NewsSave.asp"}});
  // Both folders belong to the copy; a write to the original could then only come from a path kept
  // in the copied data.
  host::LocalServer server(copy.page_folder, copy.site_root);
  host::MemoryResponse response;
  // The session carries the stored hash, read from the copy's own database, and not the plain
  // password.
  host::MemorySession session(
      {{"UserName", "admin"},
       {"UserPassword", db.query("SELECT UserPassword FROM UserManage").field(0).text()}});
  store::MemoryEventLog log;
  SystemClock clock;
  run_component({&server, &session, &request, &response, &log, &clock});
  EXPECT_NE(response.body().find("The site index page has been refreshed."), std::string::npos)
      << response.body();
  EXPECT_TRUE(std::filesystem::exists(copy.site_root / "index.htm"));
  // Needed beside the check above, which alone would not notice a page written to both folders.
  EXPECT_FALSE(std::filesystem::exists(original.site_root / "index.htm"))
      << "the copy wrote into the original's folder";
}

TEST(Init, MakesTheRemoteImageFolderThatConfigNames) {
  TempDir dir;
  const InstancePaths paths(dir.path());
  create_instance(paths.root, {.admin_password = "admin password", .demo = false});
  const std::string folder = store::Database::open(paths.db)
                                 .query("SELECT RemoteImageSavePath FROM Config")
                                 .field(0)
                                 .text();
  // Stops the test on an empty setting: site_root joined with "" is still the site root, which
  // exists, so the next check would pass for nothing.
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(std::filesystem::is_directory(paths.site_root / folder)) << folder;
}

TEST(Init, RefusesADirectoryThatHoldsAnInstance) {
  TempDir dir;
  create_instance(dir.path(), {.admin_password = "first password", .demo = false});
  // The second call differs in password and demo setting, so if it touched the database the bytes
  // compared below would change.
  const std::string before = read_file(dir.path() / "data" / "news.db");
  EXPECT_THROW(create_instance(dir.path(), {.admin_password = "second password", .demo = true}),
               std::runtime_error);
  EXPECT_EQ(read_file(dir.path() / "data" / "news.db"), before);
}

TEST(Init, TheDemoHasCategoriesATopicAndApprovedArticles) {
  TempDir dir;
  const InitResult result =
      create_instance(dir.path(), {.admin_password = "admin password", .demo = true});
  // Problems met while making the demo are reported as text in the result, so an empty string
  // means there were none.
  EXPECT_EQ(result.demo_errors, "");
  store::Database db = store::Database::open(dir.path() / "data" / "news.db");
  EXPECT_EQ(db.query_counted("SELECT * FROM Category").row_count(), 3u);
  // The cleaner test below counts 12 articles in all, so these 12 mean that no demo article is
  // left unapproved.
  EXPECT_EQ(db.query_counted("SELECT * FROM News WHERE Auditing <> 0").row_count(), 12u);
  EXPECT_EQ(db.query_counted("SELECT * FROM SpecialtyNews").row_count(), 1u);
  // CategoryID is text here and is compared as a whole: '2,3' does not match an article filed
  // under '2' alone.
  EXPECT_EQ(db.query_counted("SELECT * FROM News WHERE CategoryID = '2,3'").row_count(), 4u);
  // The generators have written every article's pages and the site index.
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "public" / "sports" / "football" / "20261214" /
                                      "163000.htm"));
  EXPECT_TRUE(
      std::filesystem::exists(dir.path() / "public" / "news" / "20261201" / "qx-091500-1.htm"));
  EXPECT_NE(
      read_file(dir.path() / "public" / "index.htm").find("Stadium roof to be finished by spring"),
      std::string::npos);
  // The table keeps the template with its loop tag unexpanded; only the written pages show the
  // articles.
  EXPECT_NE(db.query("SELECT CategoryIndexTemplet FROM Category WHERE CategoryID = 1")
                .field(0)
                .text()
                .find("[qx:loop "),
            std::string::npos);
}

// A writer without the unfiltered-HTML key who saved the demo's articles
// again would store them as they are.
TEST(Init, TheDemoArticlesPassTheHtmlCleanerUnchanged) {
  TempDir dir;
  create_instance(dir.path(), {.admin_password = "demo password", .demo = true});
  store::Database db = store::Database::open(dir.path() / "data" / "news.db");
  int bodies = 0;
  // The loop's last part moves the cursor and counts the row together, so bodies ends as the
  // number of articles read.
  for (store::Cursor c = db.query("SELECT Title, Content FROM News"); !c.eof(); c.next(), ++bodies)
    for (const std::string& field : {c.field(0).text(), c.field(1).text()})
      EXPECT_EQ(news::clean_html(field, {}), field);
  // Shows that the loop really ran; with no rows the comparisons above would pass unseen.
  EXPECT_EQ(bodies, 12);
}

TEST(User, AddsAndChangesUsersWithHashedPasswords) {
  TempDir dir;
  create_instance(dir.path(), {.admin_password = "admin password", .demo = false});
  EXPECT_THROW(set_user(dir.path(), "bob", {.purview = "IUser"}),
               std::runtime_error);  // a new user needs a password
  // set_user returns true when it adds a user and false when it changes one, as the next call
  // does.
  EXPECT_TRUE(
      set_user(dir.path(), "bob",
               {.password = "s3cret password", .purview = "IUser", .system_set = "news|add"}));
  // Only the categories are given. The checks below show that password, purview and system set
  // keep their earlier values.
  EXPECT_FALSE(set_user(dir.path(), "bob", {.categories = "1, 2"}));
  store::Database db = store::Database::open(dir.path() / "data" / "news.db");
  store::Cursor bob = db.query("SELECT * FROM UserManage WHERE UserName = 'bob'");
  EXPECT_TRUE(store::verify_password(bob.field("UserPassword").text(), "s3cret password"));
  // rfind with start position 0 can match only at the beginning, so this is a prefix test.
  EXPECT_EQ(bob.field("UserPassword").text().rfind("$argon2id$", 0), 0u);
  EXPECT_EQ(bob.field("Purview").text(), "IUser");
  EXPECT_EQ(bob.field("SystemSet").text(), "news|add");
  EXPECT_EQ(bob.field("CategoryID").text(), "1, 2");
}

// Length counts characters, not bytes: ten three-byte characters, 30 bytes, are taken, and three
// of them are refused. "NEWSROOM01" has the ten characters it needs, so only the comparison with
// the name, which ignores case, can refuse it.
TEST(User, PasswordsHaveTenCharactersAndAreNotTheUserName) {
  TempDir dir;
  const struct {
    const char* name;
    const char* password;
    const char* why;  // nullptr: taken
  } cases[] = {
      {"bob", "x", "at least 10 characters"},
      {"bob", "123456789", "at least 10 characters"},
      {"bob", "\xE5\xBC\xA0\xE5\xBC\xA0\xE5\xBC\xA0", "at least 10 characters"},
      {"newsroom01", "NEWSROOM01", "not be the user name"},
      {"bob", "1234567890", nullptr},
      {"carol",
       "\xE5\xBC\xA0\xE5\xBC\xA0\xE5\xBC\xA0\xE5\xBC\xA0\xE5\xBC\xA0"
       "\xE5\xBC\xA0\xE5\xBC\xA0\xE5\xBC\xA0\xE5\xBC\xA0\xE5\xBC\xA0",
       nullptr},
  };
  for (const auto& c : cases) {
    // Aims at a folder that must stay unmade through all the cases, so the existence check below
    // holds each time.
    const auto init = [&] {
      create_instance(dir.path() / "init", {.admin_password = std::string(c.password)});
    };
    const auto user = [&] { set_user(dir.path() / "site", c.name, {.password = c.password}); };
    // Made on the first pass only; later cases share the site, since a second init there would be
    // refused.
    if (!fs::exists(dir.path() / "site"))
      create_instance(dir.path() / "site", {.admin_password = "admin password"});
    if (c.why) {
      // The message has to be read to tell the two rules apart, which EXPECT_THROW alone would not
      // do.
      try {
        user();
        ADD_FAILURE() << c.password << " was taken";
      } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
      }
      // For init only the length counts: its user is "admin".
      if (std::string(c.why).find("characters") != std::string::npos) {
        EXPECT_THROW(init(), std::runtime_error) << c.password;
        EXPECT_FALSE(fs::exists(dir.path() / "init")) << "nothing is made";
      }
    } else {
      EXPECT_NO_THROW(user()) << c.password;
    }
  }
  // Only the exception's type is checked, as "ADMIN" with its five characters is already too
  // short.
  EXPECT_THROW(create_instance(dir.path() / "init", {.admin_password = "ADMIN"}),
               std::runtime_error);
  // The password init makes itself meets the rule.
  const InitResult made = create_instance(dir.path() / "random", {});
  // Checked against "admin", the name of the account that init creates.
  EXPECT_EQ(store::password_problem(made.admin_password, "admin"), store::PasswordProblem::kNone);
}

}  // namespace
}  // namespace orvo::app
