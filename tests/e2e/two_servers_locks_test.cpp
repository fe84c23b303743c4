// Two `orvopro serve` processes on PostgreSQL sharing one site folder, as two
// machines with a network folder would: the date folders' locks are in the
// database, where both see them, and each server keeps an event log of its
// own, which the console reads with the other's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <future>
#include <thread>

#include "e2e/shared_instance.h"
#include "store/event_log.h"
#include "store/folder_locks.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kDate = "20050301";

class TwoServersLocksTest : public ::testing::Test, protected SharedInstance {
 protected:
  void SetUp() override {
    if (suite_engine() != store::EngineKind::kPostgres)
      GTEST_SKIP() << "a site that several servers share is on PostgreSQL";
    make_instance(store::EngineKind::kPostgres);
    // A folder of this test's own: advisory locks are seen by every schema
    // of the test server, other tests' among them.
    add_category(5, category_path, "Wire", 10);
  }

  void add_articles(int n) { SharedInstance::add_articles(n, file_name); }
  // The body of the answer to a form sent to the console's article page.
  static std::string post(const ServerProcess& server, const std::string& cookie,
                          const httplib::Params& fields) {
    auto res = SharedInstance::post(server, cookie, fields);
    return res ? res->body : std::string("no answer");
  }

  fs::path date_folder() const { return paths.site_root / category_path / kDate; }
  // Of one length: a removal takes every page whose name holds the article's.
  static std::string file_name(int i) {
    const std::string n = std::to_string(i);
    return "f" + std::string(4 - n.size(), '0') + n;
  }
  fs::path page(int i) const { return date_folder() / (file_name(i) + ".htm"); }
  std::int64_t folder_key() const {
    return store::folder_lock_key(store::folder_lock_name(paths.site_root, date_folder()));
  }
  // Backends waiting for the date folder's lock.
  long long waiting() {
    return db
        ->query(
            "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted AND "
            "objsubid = 1 AND ((classid::bigint << 32) | objid::bigint) = ?",
            {folder_key()})
        .field(0)
        .integer();
  }
  long long held() {
    return db
        ->query(
            "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND objsubid = 1 AND "
            "((classid::bigint << 32) | objid::bigint) = ?",
            {folder_key()})
        .field(0)
        .integer();
  }
  const std::string category_path = "locks" + std::to_string(::getpid());
};

TEST_F(TwoServersLocksTest, APageWriterWaitsForTheFoldersLockInTheDatabase) {
  constexpr int kArticles = 20;
  add_articles(kArticles);
  ServerProcess one(paths.root, {"--jobs", "2"}, "one");
  const std::string cookie = log_in_admin(one);
  // Held as a removal on another machine would hold it.
  db->query("SELECT pg_advisory_lock(?)", {folder_key()});
  auto run = std::async(std::launch::async, [&] { return regenerate(one, cookie, "1"); });
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (waiting() == 0) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no page writer waited";
    std::this_thread::sleep_for(5ms);
  }
  for (int i = 0; i < kArticles; ++i) EXPECT_FALSE(fs::exists(page(i))) << i;
  // What the removal does under the lock: the writers that waited find
  // those rows gone when they check again, and drop their pages.
  for (int i = 0; i < kArticles; i += 2)
    db->execute("DELETE FROM News WHERE FileName = ?", {file_name(i)});
  db->query("SELECT pg_advisory_unlock(?)", {folder_key()});
  const std::string body = run.get();
  EXPECT_EQ(body.find(" Error "), std::string::npos) << body;
  for (int i = 0; i < kArticles; ++i) EXPECT_EQ(fs::exists(page(i)), i % 2 == 1) << i;
  EXPECT_EQ(held(), 0) << "every lock is given up";
}

TEST_F(TwoServersLocksTest, ADeleteWaitsForThePageWritersOfAnyServer) {
  add_articles(2);
  ServerProcess one(paths.root, {"--jobs", "1"}, "one");
  const std::string cookie = log_in_admin(one);
  ASSERT_EQ(regenerate(one, cookie, "1").find(" Error "), std::string::npos);
  ASSERT_TRUE(fs::exists(page(0)));
  const std::string id =
      db->query("SELECT NewsID FROM News WHERE FileName = ?", {file_name(0)}).field(0).text();
  // Held as a page writer on another machine would hold it.
  db->query("SELECT pg_advisory_lock_shared(?)", {folder_key()});
  auto removal = std::async(std::launch::async, [&] {
    return post(one, cookie,
                {{"result", "exe"}, {"exe", "del"}, {"CategoryID", "5"}, {"DelID", id}});
  });
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (waiting() == 0) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the removal did not wait";
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_TRUE(fs::exists(page(0)));
  db->query("SELECT pg_advisory_unlock_shared(?)", {folder_key()});
  const std::string body = removal.get();
  EXPECT_EQ(body.find(" Error "), std::string::npos) << body;
  EXPECT_FALSE(fs::exists(page(0)));
  EXPECT_TRUE(fs::exists(page(1)));
  EXPECT_EQ(held(), 0) << "every lock is given up";
}

TEST_F(TwoServersLocksTest, ADeleteOnOneServerRacingARegenerationOnTheOtherLeavesNoPage) {
  constexpr int kArticles = 400, kEditors = 4;
  add_articles(kArticles);
  ServerProcess one(paths.root, {"--jobs", "2"}, "one"), two(paths.root, {"--jobs", "2"}, "two");
  const std::string cookie = log_in_admin(one);
  ASSERT_EQ(regenerate(two, cookie, "1").find(" Error "), std::string::npos);
  for (int i = 0; i < kArticles; ++i) ASSERT_TRUE(fs::exists(page(i))) << i;

  std::vector<std::string> ids;
  for (store::Cursor c = db->query("SELECT NewsID FROM News ORDER BY NewsID"); !c.eof(); c.next())
    ids.push_back(c.field(0).text());
  // Every other article goes, one at a time from four editors, while both
  // servers write the pages again.
  auto run_two = std::async(std::launch::async, [&] { return regenerate(two, cookie, "1"); });
  auto run_one = std::async(std::launch::async, [&] { return regenerate(one, cookie, "1"); });
  std::vector<std::string> deletes(kEditors);
  std::vector<std::thread> editors;
  for (int e = 0; e < kEditors; ++e)
    editors.emplace_back([&, e] {
      for (size_t i = 2 * static_cast<size_t>(e); i < ids.size(); i += 2 * kEditors)
        deletes[e] +=
            post(one, cookie,
                 {{"result", "exe"}, {"exe", "del"}, {"CategoryID", "5"}, {"DelID", ids[i]}});
    });
  for (std::thread& t : editors) t.join();
  for (auto* run : {&run_one, &run_two}) {
    const std::string body = run->get();
    EXPECT_EQ(body.find(" Error "), std::string::npos) << body;
  }
  for (const std::string& d : deletes) EXPECT_EQ(d.find(" Error "), std::string::npos) << d;

  ASSERT_EQ(count("SELECT count(*) FROM News"), kArticles / 2);
  for (store::Cursor c = db->query("SELECT FileName FROM News"); !c.eof(); c.next())
    EXPECT_TRUE(fs::exists(date_folder() / (c.field(0).text() + ".htm"))) << c.field(0).text();
  for (int i = 0; i < kArticles; i += 2) EXPECT_FALSE(fs::exists(page(i))) << "deleted: " << i;
  EXPECT_EQ(held(), 0) << "every lock is given up";
}

TEST_F(TwoServersLocksTest, EachServerWritesItsOwnEventLogAndTheConsoleShowsBoth) {
  add_articles(1);
  ServerProcess one(paths.root, {"--jobs", "1"}, "one"), two(paths.root, {"--jobs", "1"}, "two");
  const std::string cookie = log_in_admin(one);
  // The category's index page, found by writing it, then made unwritable
  // (a folder in its way): each server's run logs the failure.
  const fs::path category = paths.site_root / category_path;
  ASSERT_EQ(regenerate(one, cookie, "2").find(" Error "), std::string::npos);
  std::vector<fs::path> index_pages;
  for (const auto& entry : fs::directory_iterator(category))
    if (entry.is_regular_file() && entry.path().extension() == ".htm")
      index_pages.push_back(entry.path());
  ASSERT_FALSE(index_pages.empty());
  for (const fs::path& p : index_pages) {
    fs::remove(p);
    fs::create_directories(p / "in-the-way");
  }
  EXPECT_NE(regenerate(one, cookie, "2").find(" Error "), std::string::npos);
  EXPECT_NE(regenerate(two, cookie, "2").find(" Error "), std::string::npos);

  std::vector<std::string> servers;
  for (store::Cursor c = db->query("SELECT ServerID FROM RegenServer"); !c.eof(); c.next())
    servers.push_back(c.field(0).text());
  ASSERT_EQ(servers.size(), 2u);
  for (const std::string& id : servers) {
    const fs::path log = store::server_event_log(paths.events, id);
    ASSERT_TRUE(fs::exists(log)) << log;
    EXPECT_NE(read_file(log).find("OrvoPro"), std::string::npos) << read_file(log);
  }
  EXPECT_FALSE(fs::exists(paths.events)) << read_file(paths.events);

  auto events = two.client().Get("/admin/base/Events.asp", {{"Cookie", cookie}});
  ASSERT_TRUE(events);
  ASSERT_EQ(events->status, 200);
  for (const std::string& id : servers)
    EXPECT_NE(events->body.find(">" + id + "</span>"), std::string::npos) << events->body;
}

}  // namespace
}  // namespace orvo::testing
