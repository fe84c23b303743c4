// Two `orvopro serve` processes sharing one database and one site folder,
// as two machines of one newsroom would.
#include <gtest/gtest.h>

#include <future>
#include <set>
#include <thread>

#include "console/console_site.h"
#include "e2e/shared_instance.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Small enough that the 400 articles of the eight editors fill 40 pages.
constexpr int kPageSize = 10;

class TwoServersTest : public ::testing::Test, protected SharedInstance {
 protected:
  TwoServersTest() {
    make_instance(suite_engine());
    add_category(5, "wire", "Wire", kPageSize);
  }
};

TEST_F(TwoServersTest, AnEditorLoggedInOnOneServerPublishesOnTheOther) {
  ServerProcess one(paths.root, shared({"--jobs", "2"}), "one"),
      two(paths.root, shared({"--jobs", "2"}), "two");
  const std::string cookie = log_in_admin(one);
  // The editor's form comes from one server and is sent to the other, twice.
  auto editor = one.client().Get("/admin/news/NewsAdd.asp?CategoryID=5&CategoryName=Wire",
                                 {{"Cookie", cookie}});
  ASSERT_TRUE(editor);
  const auto token = field_value(editor->body, "FormToken");
  ASSERT_TRUE(token);
  auto res = add(two, cookie, "Across", {{"FormToken", *token}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 303) << res->body;
  EXPECT_TRUE(res->get_header_value("Location").starts_with("/admin/news/Done.asp?did=added"));
  auto again = add(one, cookie, "Across", {{"FormToken", *token}});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 303);
  EXPECT_EQ(count("SELECT count(*) FROM News WHERE Title = 'Across'"), 1);

  // Logged out on one, the session is over on both.
  two.client().Get("/admin/logout", {{"Cookie", cookie}, {"Sec-Fetch-Site", "same-origin"}});
  auto after = add(one, cookie, "Too late");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, 302);
  EXPECT_EQ(count("SELECT count(*) FROM News"), 1);
  // Nothing in the database opens a session.
  EXPECT_EQ(count("SELECT count(*) FROM SharedSession WHERE IdDigest = '" +
                  cookie.substr(cookie.find('=') + 1) + "'"),
            0);
}

TEST_F(TwoServersTest, TheLoginBrakeHoldsAcrossServers) {
  ServerProcess one(paths.root, shared({"--jobs", "1"}), "one"),
      two(paths.root, shared({"--jobs", "1"}), "two");
  for (int i = 0; i < 4; ++i) {
    auto res = (i % 2 ? two : one)
                   .client()
                   .Post("/admin/login",
                         httplib::Params{{"UserName", "admin"}, {"UserPassword", "wrong"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 401);
  }
  // Both servers' attempts are counted in one record...
  EXPECT_EQ(count("SELECT Failures FROM LoginBrakeRecord WHERE Address <> '*'"), 4);
  // ...and the wait it sets holds on either. The first wait is one second, less
  // than a busy machine may take between two requests: it is made longer here.
  db->execute("UPDATE LoginBrakeRecord SET NextTry = NextTry + 60000");
  auto braked = two.client().Post(
      "/admin/login", httplib::Params{{"UserName", "admin"}, {"UserPassword", kPassword}});
  ASSERT_TRUE(braked);
  EXPECT_EQ(braked->status, 429);
}

TEST_F(TwoServersTest, EightEditorsOnTwoServersShareNoFileNameAndOverfillNoPage) {
  constexpr int kEditors = 8, kArticlesEach = 50;
  ServerProcess one(paths.root, shared({"--jobs", "2"}), "one"),
      two(paths.root, shared({"--jobs", "2"}), "two");
  const ServerProcess* servers[] = {&one, &two};
  // Logged in one after another, before the editors start.
  std::vector<std::string> cookies;
  for (int e = 0; e < kEditors; ++e) cookies.push_back(log_in_admin(*servers[e % 2]));
  std::vector<std::string> failures(kEditors);
  std::vector<std::thread> editors;
  for (int e = 0; e < kEditors; ++e)
    editors.emplace_back([&, e] {
      // Every other article goes to the server the editor did not log in on.
      const std::string& cookie = cookies[e];
      for (int n = 0; n < kArticlesEach; ++n) {
        const std::string title = "Story " + std::to_string(e) + "-" + std::to_string(n);
        auto res = add(*servers[(e + n) % 2], cookie, title);
        if (!res || res->body.find("The article has been added.") == std::string::npos ||
            res->body.find(" Error ") != std::string::npos)
          failures[e] += title + ": " +
                         (res ? std::to_string(res->status) + " " + res->body : "no answer") + "\n";
      }
    });
  for (std::thread& t : editors) t.join();
  for (const std::string& f : failures)
    EXPECT_EQ(f, "") << (fs::exists(paths.events) ? read_file(paths.events) : "");

  std::set<std::string> names;
  for (store::Cursor c = db->query("SELECT Title, DatePath, FileName FROM News"); !c.eof();
       c.next()) {
    const std::string name = c.field("DatePath").text() + "/" + c.field("FileName").text();
    names.insert(name);
    EXPECT_NE(read_file(paths.site_root / "wire" / (name + ".htm"))
                  .find("<h1>" + c.field("Title").text() + "</h1>"),
              std::string::npos)
        << name;
  }
  EXPECT_EQ(names.size(), static_cast<size_t>(kEditors * kArticlesEach));
  std::vector<int> per_page;
  for (store::Cursor c = db->query(
           "SELECT count(*) FROM News WHERE CategoryID = '5' GROUP BY PageNo ORDER BY PageNo");
       !c.eof(); c.next())
    per_page.push_back(static_cast<int>(c.field(0).integer()));
  EXPECT_EQ(per_page, std::vector<int>(kEditors * kArticlesEach / kPageSize, kPageSize));
}

// The sitemap is written by the writer of the server whose request changed
// it, a moment after the request; both write the site's one file, whole.
TEST_F(TwoServersTest, TheSitemapFollowsTheRequestsOfEitherServerSoonAfter) {
  ServerProcess one(paths.root, shared({"--jobs", "1"}), "one"),
      two(paths.root, shared({"--jobs", "1"}), "two");
  const std::string cookie = log_in_admin(one);
  const auto post = [&](const ServerProcess& server, const httplib::Params& fields) {
    auto res = SharedInstance::post(server, cookie, fields);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body.find(" Error "), std::string::npos) << res->body;
  };
  auto res = add(one, cookie, "Mapped", {{"Auditing", "-1"}});
  ASSERT_TRUE(res);
  post(one, {{"result", "upcategory"}, {"CategoryID", "5"}});
  store::Cursor row =
      db->query("SELECT NewsID, DatePath, FileName FROM News WHERE Title = 'Mapped'");
  const std::string id = row.field(0).text();
  const std::string loc = "/wire/" + row.field(1).text() + "/" + row.field(2).text() + ".htm</loc>";
  const fs::path sitemap = paths.site_root / "sitemap.xml";
  const auto listed_soon = [&](bool listed) {
    const auto end = std::chrono::steady_clock::now() + 20s;
    for (;;) {
      const bool now = fs::exists(sitemap) && read_file(sitemap).find(loc) != std::string::npos;
      if (now == listed) return true;
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(20ms);
    }
  };
  EXPECT_TRUE(listed_soon(true)) << "written by the server that published it";
  post(two, {{"result", "exe"}, {"exe", "del"}, {"CategoryID", "5"}, {"DelID", id}});
  EXPECT_TRUE(listed_soon(false)) << "written by the server that deleted it";
}

TEST_F(TwoServersTest, AServerKilledDuringASharedRunLeavesItsPartToTheOther) {
  constexpr int kArticles = 600;
  add_articles(kArticles);
  ServerProcess starter(paths.root, shared({"--jobs", "1"}), "starter");
  auto helper = std::make_unique<ServerProcess>(paths.root, shared({"--jobs", "2"}), "helper");
  while (count("SELECT count(*) FROM RegenServer") < 2) std::this_thread::sleep_for(10ms);
  const std::string cookie = log_in_admin(starter);
  for (int i = 0; i < kArticles; ++i) fs::remove(page(i));
  auto run = std::async(std::launch::async, [&] { return regenerate(starter, cookie); });
  // Killed while it holds a slice of the run.
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (count("SELECT count(*) FROM RegenSlice WHERE State = 'taken' AND LeaseUntil < "
               "9000000000000000000") == 0) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the helper took no slice";
    std::this_thread::sleep_for(1ms);
  }
  helper->kill();
  const std::string shared_page = run.get();
  EXPECT_NE(shared_page.find("showpro.style.display = 'none'"), std::string::npos);
  EXPECT_EQ(shared_page.find(" Error "), std::string::npos);
  for (int i = 0; i < kArticles; ++i) EXPECT_TRUE(fs::exists(page(i))) << i;
  EXPECT_EQ(count("SELECT count(*) FROM RegenSlice"), 0);

  // The page is the one the starter writes alone, line for line, in order.
  while (count("SELECT count(*) FROM RegenServer WHERE Beat > " +
               std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count() -
                              3000)) > 1)
    std::this_thread::sleep_for(100ms);
  EXPECT_EQ(shared_page, regenerate(starter, cookie));
}

}  // namespace
}  // namespace orvo::testing
