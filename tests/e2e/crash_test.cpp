// The real `orvopro serve`, killed with SIGKILL in the middle of a long
// regeneration and of a burst of parallel adds, then started again: the
// database is sound, every add that was answered has its row and pages, no
// page is empty or torn, no temporary file is left, and one regeneration
// makes the site whole.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "app/instance.h"
#include "child_process.h"
#include "store/database.h"
#include "store/publish_queue.h"
#include "support/site_check.h"
#include "support/site_fixture.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;
using bench::Child;

// Used both to create the instance and to log in, so the two cannot drift apart.
constexpr const char* kPassword = "crash password";

// One life of the server process. The site's files are not owned here, so a second Served can
// start on what a killed one left behind.
class Served {
 public:
  // port_ is declared before child_ because the child's arguments and log name are built from it.
  // The constructor returns only once the port answers, so callers can send requests at once.
  explicit Served(const fs::path& dir)
      : port_(bench::free_port()),
        child_({ORVOPRO_PROGRAM, "serve", dir.string(), "--port", std::to_string(port_), "--jobs",
                "1"},
               dir / ("serve-" + std::to_string(port_) + ".log")) {
    if (!bench::wait_for_port(port_, std::chrono::seconds(30)))
      throw std::runtime_error("orvopro serve did not start");
  }
  // SIGKILL cannot be caught, so the server gets no chance to finish or tidy up. Waiting for the
  // process afterwards means that nothing is still writing when the files are checked.
  void kill() {
    ::kill(child_.pid(), SIGKILL);
    child_.wait();
  }
  httplib::Client client() const {
    httplib::Client c("127.0.0.1", port_);
    c.set_read_timeout(std::chrono::seconds(60));
    return c;
  }
  // A good login answers with a 302. Only the part of Set-Cookie before the first ";" is kept, so
  // "a=b; Path=/" gives "a=b", ready to send as a Cookie header.
  std::string log_in() const {
    auto res = client().Post("/admin/login",
                             httplib::Params{{"UserName", "admin"}, {"UserPassword", kPassword}});
    if (!res || res->status != 302) throw std::runtime_error("cannot log in");
    const std::string cookie = res->get_header_value("Set-Cookie");
    return cookie.substr(0, cookie.find(';'));
  }

 private:
  int port_;
  Child child_;
};

// The site on disk, which outlives each server started on it. dir comes before paths, which is
// built from it.
struct CrashSite {
  TempDir dir;
  app::InstancePaths paths{dir.path() / "site"};

  explicit CrashSite(int articles) {
    app::create_instance(paths.root, {.admin_password = kPassword, .demo = true});
    store::Database db = store::Database::open(paths.db);
    // The rows go straight into the database in one transaction, with no pages written for them;
    // those are left to the regeneration.
    db.transaction([&] {
      for (int i = 0; i < articles; ++i) {
        char date[32], file[16];
        // For i = 30 this gives "2025-07-03 06:01:00", the file name "060100" and the date path
        // "20250703". Hour and minute together repeat only after 1440 articles, so the file names
        // stay distinct.
        std::snprintf(date, sizeof date, "2025-%02d-%02d %02d:%02d:00", 1 + i % 12, 1 + i % 28,
                      i % 24, i / 24 % 60);
        std::snprintf(file, sizeof file, "%02d%02d00", i % 24, i / 24 % 60);
        db.execute(
            "INSERT INTO News (CategoryID, Title, Content, Keyword, InputDate, FileName, "
            "DatePath, Auditing, PageNo) VALUES (?, ?, ?, 'sport', ?, ?, ?, -1, ?)",
            {i % 2 ? "2" : "2,3", "Article " + std::to_string(i),
             "<p>" + std::string(3000, 'x') + "</p>[qx:page]<p>" + std::string(3000, 'y') + "</p>",
             date, file, std::string(date, 4) + std::string(date + 5, 2) + std::string(date + 8, 2),
             2 + i / 20});  // after the demo's own articles, 10 a page in each category
      }
    });
  }

  // What must hold after any crash, before a regeneration mends the pages.
  std::vector<std::string> lasting_problems() const {
    // The filter goes by how check_site words its problems. If those two beginnings change there,
    // harmless leftovers will count as lasting.
    std::vector<std::string> lasting;
    for (const std::string& p : check_site(paths).problems)
      // A page not yet written, and the write cut short: the next start removes it.
      if (!p.starts_with("article ") && !p.starts_with("temporary file")) lasting.push_back(p);
    return lasting;
  }

  void regenerate_all(const Served& served) const {
    auto res = served.client().Post("/admin/news/NewsSave.asp", {{"Cookie", served.log_in()}},
                                    httplib::Params{{"result", "Ref"},
                                                    {"CategoryID", "1"},
                                                    {"CategoryID", "2"},
                                                    {"CategoryID", "3"},
                                                    {"reType", "12345"}});
    ASSERT_TRUE(res);
    // The script that hides the progress box is taken as the sign that the run reached its end.
    // ASSERT_TRUE above leaves only this method, so the caller goes on to its own checks.
    EXPECT_NE(res->body.find("showpro.style.display = 'none'"), std::string::npos);
  }
};

// The temporary files below `root` that do not go within ten seconds: the
// restarted server's last writes after the queue drained, and its clearing
// of the killed server's leftovers, may still be under way.
std::vector<std::string> lasting_temp_files(const fs::path& root) {
  std::vector<std::string> left = temp_files_below(root);
  for (int i = 0; i < 200 && !left.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    left = temp_files_below(root);
  }
  return left;
}

TEST(Crash, KilledInTheMiddleOfARegenerationTheSiteIsSoundAndOneRunMakesItWhole) {
  CrashSite site(300);
  {
    Served served(site.paths.root);
    const std::string cookie = served.log_in();
    std::atomic<size_t> received{0};
    std::atomic<bool> ended{false};
    std::thread run([&] {
      httplib::Request req;
      req.method = "POST";
      req.path = "/admin/news/NewsSave.asp";
      req.headers = {{"Cookie", cookie}, {"Content-Type", "application/x-www-form-urlencoded"}};
      req.body = "result=Ref&CategoryID=2&CategoryID=3&reType=12345";
      req.content_receiver = [&](const char*, size_t n, uint64_t, uint64_t) {
        received += n;
        return true;
      };
      httplib::Response res;
      httplib::Error error;
      served.client().send(req, res, error);
      ended = true;
    });
    // The progress box streams a line per article: a good part of the run is behind.
    while (received < 20'000 && !ended) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_FALSE(ended) << "the run ended before the kill";
    served.kill();
    run.join();
  }
  EXPECT_EQ(site.lasting_problems(), std::vector<std::string>{});
  Served again(site.paths.root);
  {
    // What the killed server enqueued is drained by this one, whose own
    // writes leave temporary files while they go.
    store::Database db = store::Database::open(site.paths.db);
    for (int i = 0; i < 600 && store::publish_queue::stats(db).length > 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(store::publish_queue::stats(db).length, 0);
  }
  EXPECT_EQ(lasting_temp_files(site.paths.site_root), std::vector<std::string>{});
  site.regenerate_all(again);
  EXPECT_EQ(check_site(site.paths).problems, std::vector<std::string>{});
}

TEST(Crash, KilledInABurstOfParallelAddsEveryAnsweredAddHasItsRowAndPages) {
  CrashSite site(0);
  std::mutex mutex;
  std::vector<std::string> answered;
  {
    Served served(site.paths.root);
    std::vector<std::string> cookies;
    for (int e = 0; e < 8; ++e) cookies.push_back(served.log_in());
    std::atomic<bool> going{true};
    std::vector<std::thread> editors;
    for (int e = 0; e < 8; ++e)
      editors.emplace_back([&, e] {
        httplib::Client client = served.client();
        for (int n = 0; going; ++n) {
          const std::string title = "Burst " + std::to_string(e) + "-" + std::to_string(n);
          auto res = client.Post(
              "/admin/news/NewsSave.asp", {{"Cookie", cookies[e]}},
              httplib::Params{{"result", "ADD"},
                              {"CategoryID", e % 2 ? "1" : "2"},
                              {"CategoryName", e % 2 ? "News" : "Sports"},
                              {"Title", title},
                              {"Content", "<p>" + std::string(2000, 'b') + "</p>[qx:page]<p>b</p>"},
                              {"Auditing", "1"}});
          if (!res) return;
          if (res->body.find("The article has been added.") != std::string::npos) {
            std::lock_guard lock(mutex);
            answered.push_back(title);
          }
        }
      });
    while (true) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      std::lock_guard lock(mutex);
      if (answered.size() >= 40) break;
    }
    served.kill();
    going = false;
    for (std::thread& t : editors) t.join();
  }
  EXPECT_EQ(site.lasting_problems(), std::vector<std::string>{});
  {
    store::Database db = store::Database::open(site.paths.db);
    for (const std::string& title : answered) {
      store::Cursor c = db.query(
          "SELECT Category.CategoryPath, DatePath, FileName FROM News JOIN Category ON "
          "Category.CategoryID = News.CategoryID WHERE Title = ?",
          {title});
      ASSERT_FALSE(c.eof()) << title;
      const fs::path folder = site.paths.site_root / c.field(0).text() / c.field(1).text();
      for (const std::string& page : {c.field(2).text() + ".htm", c.field(2).text() + "-2.htm",
                                      "qx-" + c.field(2).text() + "-1.htm"})
        EXPECT_TRUE(fs::exists(folder / page)) << title << ": " << page;
    }
  }
  Served again(site.paths.root);
  {
    // What the killed server enqueued is drained by this one, whose own
    // writes leave temporary files while they go.
    store::Database db = store::Database::open(site.paths.db);
    for (int i = 0; i < 600 && store::publish_queue::stats(db).length > 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(store::publish_queue::stats(db).length, 0);
  }
  EXPECT_EQ(lasting_temp_files(site.paths.site_root), std::vector<std::string>{});
  site.regenerate_all(again);
  EXPECT_EQ(check_site(site.paths).problems, std::vector<std::string>{});
}

}  // namespace
}  // namespace orvo::testing
