// Links and names in the site folder that lead to the database, the data
// folder or elsewhere, asked for of the real `orvopro serve`: none is
// served, and the server keeps its hold on the database, so that another
// client of the file cannot take the write-ahead log from under it.
#include <gtest/gtest.h>
#include <httplib.h>

#include "app/instance.h"
#include "e2e/server_process.h"
#include "store/database.h"
#include "support/site_fixture.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPassword = "links-password";

bool add_article(const ServerProcess& served, const std::string& cookie, const std::string& title) {
  auto res = served.client().Post("/admin/news/NewsSave.asp", {{"Cookie", cookie}},
                                  httplib::Params{{"result", "ADD"},
                                                  {"CategoryID", "2"},
                                                  {"CategoryName", "Sports"},
                                                  {"Title", title},
                                                  {"Content", "<p>" + title + "</p>"},
                                                  {"Auditing", "1"}});
  return res && res->body.find("The article has been added.") != std::string::npos;
}

TEST(SiteLinks, NoLinkIsServedAndAddsAnsweredAfterALinkToTheDatabaseOutliveARestart) {
  TempDir dir;
  const app::InstancePaths paths(dir.path() / "site");
  app::create_instance(paths.root, {.admin_password = kPassword, .demo = true});
  const fs::path site = paths.site_root;
  write_file(dir.path() / "outside.htm", "outside");
  fs::create_symlink("../data/news.db", site / "x.htm");
  fs::create_symlink(dir.path() / "outside.htm", site / "outside.htm");
  fs::create_directory_symlink("../data", site / "datafolder");
  fs::create_directory_symlink("news", site / "alias");
  fs::create_symlink("index.htm", site / "front.htm");

  ServerProcess served(paths.root, {"--jobs", "1"}, "serve");
  const std::string cookie = served.log_in("admin", kPassword);
  ASSERT_TRUE(add_article(served, cookie, "Before the link"));
  httplib::Client client = served.client();
  ASSERT_EQ(client.Get("/index.htm")->status, 200);
  for (const char* url :
       {"/x.htm", "/X.HTM", "/outside.htm", "/datafolder/news.db", "/datafolder/events.log",
        "/datafolder/", "/alias/index.htm", "/front.htm", "/data/news.db", "/../data/news.db",
        "/%2e%2e/data/news.db", "/..%2fdata/news.db", "/news/%2e%2e/%2e%2e/data/events.log"}) {
    auto res = client.Get(url);
    ASSERT_TRUE(res) << url;
    EXPECT_EQ(res->status, 404) << url;
  }
  // Another client of the file, as sqlite3 is: had the server let go of its
  // locks, this one would take itself for the last and remove the log.
  { store::Database::open(paths.db).query("SELECT count(*) FROM News"); }
  const std::vector<std::string> titles = {"After the link 1", "After the link 2",
                                           "After the link 3"};
  for (const std::string& title : titles) ASSERT_TRUE(add_article(served, cookie, title));
  served.kill();

  store::Database db = store::Database::open(paths.db);
  for (const std::string& title : titles)
    EXPECT_EQ(db.query("SELECT count(*) FROM News WHERE Title = ?", {title}).field(0).integer(), 1)
        << title;
}

}  // namespace
}  // namespace orvo::testing
