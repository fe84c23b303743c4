// Stopping the HTTP host while a regeneration run streams, with
// connections open that run nothing, and a run whose browser goes away.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <future>
#include <thread>

#include "app/instance.h"
#include "e2e/raw_answers.h"
#include "e2e/server_process.h"
#include "host/serving_site.h"

namespace orvo::testing {
namespace {

using namespace std::chrono_literals;
constexpr int kArticles = 40;
constexpr const char* kRef = "/admin/news/NewsSave.asp?result=Ref&CategoryID=1&reType=1";

int pages_written(const ServingSite& site) {
  int n = 0;
  for (int i = 1; i <= kArticles; ++i) n += std::filesystem::exists(site.article_page(i));
  return n;
}

// Holds the page run after its first article until the test releases it,
// and tells when the run has ended.
struct RunControl {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> ended;
};

class HeldResponse final : public host::Response {
 public:
  HeldResponse(host::Response& inner, RunControl& control) : inner_(inner), control_(control) {}
  void write(std::string_view text) override {
    inner_.write(text);
    seen_article_line_ = seen_article_line_ || text.find("Article 1<br>") != std::string::npos;
  }
  void flush() override {
    inner_.flush();
    if (seen_article_line_ && !held_) {
      held_ = true;
      control_.released.wait_for(10s);
    }
  }
  void redirect(std::string_view location, std::source_location where) override {
    inner_.redirect(location, where);
  }

 private:
  host::Response& inner_;
  RunControl& control_;
  bool seen_article_line_ = false;
  bool held_ = false;
};

host::PageRunner held_run(RunControl& control) {
  return [&control](const host::ObjectContext& objects) {
    HeldResponse held(*objects.response, control);
    host::ObjectContext with_hold = objects;
    with_hold.response = &held;
    app::run_component(with_hold);
    control.ended.set_value();
  };
}

// A run stops before the articles after the ones its threads had taken up,
// at most a few per thread.
class HostStopJobs : public ::testing::TestWithParam<int> {};

TEST_P(HostStopJobs, AStopEndsARunningRegenerationAtTheNextArticle) {
  const int jobs = GetParam();
  RunControl control;
  ServingSite site([&](host::HttpHostOptions& o) { o.settings.jobs = jobs; }, held_run(control));
  site.add_articles(kArticles);
  const std::string cookie = site.log_in();
  std::promise<void> first_article;
  auto browser = std::async(std::launch::async, [&] {
    bool told = false;
    std::string body;
    site.client().Get(kRef, {{"Cookie", cookie}, {"Sec-Fetch-Site", "same-origin"}},
                      [&](const char* data, size_t n) {
                        body.append(data, n);
                        if (!told && body.find("Article 1<br>") != std::string::npos) {
                          told = true;
                          first_article.set_value();
                        }
                        return true;
                      });
  });
  ASSERT_EQ(first_article.get_future().wait_for(10s), std::future_status::ready);
  site.begin_stop();
  control.release.set_value();
  site.stop();  // returns once the run has ended
  EXPECT_EQ(control.ended.get_future().wait_for(0s), std::future_status::ready);
  EXPECT_LE(pages_written(site), 1 + 4 * jobs);
  browser.wait();
}

INSTANTIATE_TEST_SUITE_P(OneAndSeveralThreads, HostStopJobs, ::testing::Values(1, 3));

TEST(HostStop, ARunWhoseBrowserWentAwayStillWritesAllItsPages) {
  RunControl control;
  ServingSite site({}, held_run(control));
  site.add_articles(kArticles);
  std::string body;
  // The browser reads up to the first article line, then closes the connection.
  auto res = site.client().Get(kRef, {{"Cookie", site.log_in()}, {"Sec-Fetch-Site", "same-origin"}},
                               [&](const char* data, size_t n) {
                                 body.append(data, n);
                                 return body.find("Article 1<br>") == std::string::npos;
                               });
  EXPECT_FALSE(res);
  control.release.set_value();
  ASSERT_EQ(control.ended.get_future().wait_for(20s), std::future_status::ready);
  EXPECT_EQ(pages_written(site), kArticles);
}

// Far below the grace a running answer has (30 s), and the idle and head
// time-outs (75 s, 60 s) that would otherwise end these connections.
constexpr auto kPromptStop = 10s;

TEST(HostStop, AConnectionThatRunsNothingDoesNotHoldUpTheStop) {
  const struct {
    const char* what;
    std::string sent;  // "": nothing
    bool answered;     // a whole request among `sent`
  } cases[] = {
      {"kept alive after an answer", "GET /index.htm HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", true},
      {"connected without a word", "", false},
      {"half way through a head", "GET /index.htm HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: a", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ServingSite site;
    RawConnection connection(site.port());
    AnswerReader reader(connection.fd());
    if (!c.sent.empty()) {
      ASSERT_TRUE(connection.send(c.sent));
    }
    if (c.answered) {
      ASSERT_TRUE(reader.next());
    } else {
      // Past the accept, so the server holds the connection.
      std::this_thread::sleep_for(200ms);
    }
    const auto asked = std::chrono::steady_clock::now();
    site.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, kPromptStop);
    EXPECT_TRUE(reader.ends(1000));
  }
}

// The real program on SIGTERM: its regeneration stops at the next article,
// and a connection kept alive or one half way through a head leaves it
// ending at once.
TEST(HostStop, ServeEndsPromptlyOnATermSignalWhileARegenerationStreams) {
  constexpr int kMany = 5000;
  constexpr const char* kPassword = "stop-password";
  TempDir dir;
  const app::InstancePaths paths(dir.path() / "site");
  app::create_instance(paths.root, {.admin_password = kPassword});
  {
    store::Database db = store::Database::open(paths.db);
    add_articles(db, kMany);
  }
  ServerProcess served(paths.root, {"--jobs", "1"}, "serve");
  const std::string cookie = served.log_in("admin", kPassword);
  RawConnection kept(served.port()), half(served.port()), browser(served.port());
  ASSERT_TRUE(kept.send("GET /index.htm HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  ASSERT_TRUE(AnswerReader(kept.fd()).next());
  ASSERT_TRUE(half.send("GET /index.htm HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
  ASSERT_TRUE(browser.send(std::string("GET ") + kRef + " HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " +
                           cookie + "\r\nSec-Fetch-Site: same-origin\r\n\r\n"));
  std::promise<void> first_article;
  // The browser reads on to the end, as one does.
  auto reading = std::async(std::launch::async, [&] {
    std::string got;
    bool told = false;
    char buf[16384];
    for (pollfd p{browser.fd(), POLLIN, 0}; ::poll(&p, 1, 20000) > 0;) {
      const ssize_t n = ::recv(browser.fd(), buf, sizeof buf, 0);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
      if (!told && got.find("Article 1<br>") != std::string::npos) {
        told = true;
        first_article.set_value();
      }
    }
    if (!told) first_article.set_value();
    return got;
  });
  ASSERT_EQ(first_article.get_future().wait_for(20s), std::future_status::ready);
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_EQ(served.stop(30s), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - asked, kPromptStop);
  const std::string page = reading.get();
  EXPECT_NE(page.find("Article 1<br>"), std::string::npos) << page.substr(0, 2000);
  int written = 0;
  for (int i = 1; i <= kMany; ++i)
    written += std::filesystem::exists(article_page(paths.site_root, i));
  EXPECT_LT(written, kMany) << "the run was over before the stop";
}

}  // namespace
}  // namespace orvo::testing
