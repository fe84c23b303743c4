// A server whose database connections end under it (as a restart of the
// database server ends them) while it writes list pages: every page is the
// old one or a whole new one, never the trailer line alone, and the
// regeneration says how many pages it did not write instead of that it
// finished. Only the test server's own connections are ended: the server
// names itself by an application name of the test's own.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <map>
#include <thread>

#include "app/instance.h"
#include "console/console_site.h"
#include "e2e/server_process.h"
#include "store/database.h"
#include "support/site_fixture.h"
#include "support/test_database.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kPassword = "correct horse";
constexpr const char* kPage = "/admin/news/NewsSave.asp";

class TwoServersRestartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (place.engine() != store::EngineKind::kPostgres)
      GTEST_SKIP() << "a SQLite file has no connection to lose";
    const std::string schema = place.address().substr(place.address().rfind("%3D") + 3);
    app_name = "orvo-restart-" + schema;
    app::InitOptions init;
    init.admin_password = kPassword;
    init.database = place.address() + "&application_name=" + app_name;
    app::create_instance(paths.root, init);
    paths = app::InstancePaths(paths.root);
    db.emplace(store::Database::open(place.address()));
  }

  void category(int page_size) {
    db->execute(
        "INSERT INTO Category (CategoryID, CategoryParent, CategoryPath, CategoryName, FileExt, "
        "PageSize, NewsTemplet, CategoryIndexTemplet, CategorySubPageTemplet) VALUES (5, '0', "
        "'wire', 'Wire', 'htm', ?, '<h1>[qx:title]</h1>', "
        "'<ul>[qx:loop qx:newscount=3][qx:title];[/qx:loop]</ul>', "
        "'<ol>[qx:loop qx:newscount=3][qx:title];[/qx:loop]</ol>')",
        {page_size});
  }

  // Ends the backends of the test's server, and only those; how many it ended.
  long long end_server_connections() {
    return db
        ->query(
            "SELECT count(*) FROM (SELECT pg_terminate_backend(pid) AS ended FROM "
            "pg_stat_activity WHERE application_name = ? AND pid <> pg_backend_pid()) t WHERE "
            "ended",
            {app_name})
        .field(0)
        .integer();
  }

  httplib::Result post(const ServerProcess& server, const std::string& cookie,
                       const httplib::Params& fields) {
    return server.client().Post(kPage, {{"Cookie", cookie}}, fields);
  }

  // The list pages of the category: name to text.
  std::map<std::string, std::string> list_pages() const {
    std::map<std::string, std::string> pages;
    for (const auto& entry : fs::directory_iterator(paths.site_root / "wire")) {
      const std::string name = entry.path().filename().string();
      if (entry.is_regular_file() && entry.path().extension() == ".htm")
        pages[name] = read_file(entry.path());
    }
    return pages;
  }

  // A list page as a whole build writes it: the trailer line and the list's
  // expansion, from its start to its end (empty when its page has no article
  // left), never the trailer line alone.
  static bool whole(const std::string& name, const std::string& text) {
    const std::string tag = name == "Index.htm" ? "ul" : "ol";
    return text.starts_with("<!--Published Date:") &&
           text.find("\r\n<" + tag + "><!--Content Start-->") != std::string::npos &&
           text.ends_with("<!--Content End--></" + tag + ">");
  }

  TempDir dir;
  TestDatabase place{suite_engine(), dir.path() / "site" / "data" / "news.db"};
  app::InstancePaths paths{dir.path() / "site"};
  std::string app_name;
  std::optional<store::Database> db;
};

TEST_F(TwoServersRestartTest, ConnectionsEndedDuringTheListPagesLeaveNoPageBlank) {
  constexpr int kArticles = 1000;
  category(1);
  db->transaction([&] {
    for (int i = 0; i < kArticles; ++i)
      db->execute(
          "INSERT INTO News (CategoryID, Title, Content, InputDate, FileName, DatePath, Auditing) "
          "VALUES ('5', ?, 'body', '2005-03-01 09:30:00', ?, '20050301', -1)",
          {"Story " + std::to_string(i), "f" + std::to_string(i)});
  });
  ServerProcess server(paths.root, {"--jobs", "2"}, "one");
  const std::string cookie = server.log_in("admin", kPassword);
  const httplib::Params order{{"result", "Ref"}, {"CategoryID", "5"}, {"reType", "23"}};
  auto first = post(server, cookie, order);
  ASSERT_TRUE(first);
  ASSERT_NE(first->body.find("The regeneration has finished."), std::string::npos) << first->body;
  const std::map<std::string, std::string> old = list_pages();
  ASSERT_EQ(old.size(), static_cast<size_t>(kArticles + 1));
  const fs::path first_sub = paths.site_root / "wire" / "wire_1.htm";
  const auto written = fs::last_write_time(first_sub);

  auto run = std::async(std::launch::async, [&] { return post(server, cookie, order); });
  // Ended once the run is among its sub-pages: the index page and the first are new.
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (fs::last_write_time(first_sub) == written) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the run wrote no sub-page";
    std::this_thread::sleep_for(200us);
  }
  EXPECT_GE(end_server_connections(), 1);
  const auto res = run.get();
  ASSERT_TRUE(res);
  const std::string& page = res->body;
  EXPECT_EQ(page.find("The regeneration has finished."), std::string::npos) << page;
  EXPECT_NE(page.find("Pages not written (they stay as they were): "), std::string::npos) << page;
  EXPECT_NE(page.find("the connection to the database was lost"), std::string::npos) << page;

  size_t renewed = 0;
  for (const auto& [name, text] : list_pages()) {
    ASSERT_TRUE(old.contains(name)) << name;
    EXPECT_TRUE(whole(name, text)) << name << ": " << text;
    if (text != old.at(name)) ++renewed;
  }
  // Those after the end of the connection stay as the first run wrote them.
  EXPECT_LT(renewed, old.size());

  // The server is not left with the dead connection: the next run finishes.
  auto again = post(server, cookie, order);
  ASSERT_TRUE(again);
  EXPECT_NE(again->body.find("The regeneration has finished."), std::string::npos) << again->body;
  for (const auto& [name, text] : list_pages()) EXPECT_TRUE(whole(name, text)) << name;
}

TEST_F(TwoServersRestartTest, ConnectionsEndedDuringAddsBlankNoSubPage) {
  constexpr int kAdds = 120;
  category(2);
  ServerProcess server(paths.root, {"--jobs", "1"}, "one");
  const std::string cookie = server.log_in("admin", kPassword);
  std::atomic<bool> adding{true};
  std::atomic<long long> ended{0};
  std::thread ender([&] {
    while (adding) {
      // Far enough apart that adds also get through between the ends.
      std::this_thread::sleep_for(80ms);
      ended += end_server_connections();
    }
  });
  // Each add followed by the refresh of its category's pages, as the editor's
  // follow-up form asks for it.
  int added = 0, lost = 0;
  for (int n = 0; n < kAdds; ++n) {
    const httplib::Params add{{"result", "ADD"},
                              {"CategoryID", "5"},
                              {"CategoryName", "Wire"},
                              {"Auditing", "-1"},
                              {"Title", "Story " + std::to_string(n)},
                              {"Content", "body"}};
    const httplib::Params refresh{{"result", "upcategory"}, {"CategoryID", "5"}};
    for (const httplib::Params* fields : {&add, &refresh}) {
      auto res = post(server, cookie, *fields);
      if (!res) continue;
      if (res->body.find("The article has been added.") != std::string::npos) ++added;
      if (res->body.find("the connection to the database was lost") != std::string::npos) ++lost;
    }
  }
  adding = false;
  ender.join();
  EXPECT_GT(ended.load(), 0);
  EXPECT_GT(added, 0);
  RecordProperty("adds that lost their connection", lost);
  const auto pages = list_pages();
  // Two articles a page: a sub-page for every two adds, give or take those that failed.
  EXPECT_GT(pages.size(), static_cast<size_t>(added / 2 / 2)) << "the adds wrote few sub-pages";
  for (const auto& [name, text] : pages) {
    if (name == "Index.htm" || name.starts_with("wire_")) {
      EXPECT_TRUE(whole(name, text)) << name << ": " << text;
    }
  }
}

}  // namespace
}  // namespace orvo::testing
