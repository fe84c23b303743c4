// Stopping the HTTP host while a regeneration run streams, and a run whose
// browser goes away.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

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

}  // namespace
}  // namespace orvo::testing
