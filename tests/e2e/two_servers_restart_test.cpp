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

#include "console/console_site.h"
#include "e2e/shared_instance.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class TwoServersRestartTest : public ::testing::Test, protected SharedInstance {
 protected:
  void SetUp() override {
    if (suite_engine() != store::EngineKind::kPostgres)
      GTEST_SKIP() << "a SQLite file has no connection to lose";
    make_instance(store::EngineKind::kPostgres, "&application_name=" + app_name);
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

  const std::string app_name = own_application_name("orvo-restart-");
};

TEST_F(TwoServersRestartTest, ConnectionsEndedDuringTheListPagesLeaveNoPageBlank) {
  constexpr int kArticles = 1000;
  category(1);
  add_articles(kArticles);
  ServerProcess server(paths.root, {"--jobs", "2"}, "one");
  const std::string cookie = log_in_admin(server);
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
  const std::string cookie = log_in_admin(server);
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
