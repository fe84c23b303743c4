// The host's side of the site's own pages: routing by path, the session and
// fields handed over, the same-site and body rules, and the guard around
// runs of the administration page.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "host/serving_site.h"
#include "host/site_pages.h"

namespace orvo::testing {
namespace {

// Answers with what the host handed over, joined by "|": method, target, field "x", size of "big",
// user name and server name. A request without a session has a null session pointer, so that is
// tested before the name is looked up and "-" is shown instead.
host::SiteAnswer echo(const host::SiteRequest& r) {
  host::SiteAnswer a;
  a.content_type = "text/plain";
  a.body = r.method + "|" + r.target + "|" + r.fields->value("x") + "|" +
           std::to_string(r.fields->value("big").size()) + "|" +
           (r.session ? r.session->at("UserName") : "-") + "|" +
           r.fields->server_variable("SERVER_NAME");
  return a;
}

// Lets form fields steer the guard: "stop" answers in place of the run, "replace" offers another
// answer after it. Each end of a run is recorded.
class RecordingGuard final : public host::PageGuard {
 public:
  // An empty result lets the run go ahead. Nothing is recorded here, so an empty record shows that
  // no run reached its end.
  std::optional<host::SiteAnswer> before_run(const host::SiteRequest& r) override {
    if (r.fields->value("stop") != "1") return std::nullopt;
    host::SiteAnswer a;
    a.status = 409;
    a.body = "stopped";
    return a;
  }
  // The page pointer is null when the output was already streamed. The record is made before the
  // choice to replace, so it also shows runs whose replacement the host ignores.
  std::optional<host::SiteAnswer> after_run(const host::SiteRequest& r,
                                            const std::string* page) override {
    std::lock_guard lock(mutex);
    seen.push_back(page ? "page:" + std::to_string(page->size()) : "streamed");
    if (r.fields->value("replace") != "1") return std::nullopt;
    host::SiteAnswer a;
    a.body = "replaced";
    return a;
  }
  // What the runs' ends saw so far, read on the test's thread.
  std::vector<std::string> seen_now() {
    std::lock_guard lock(mutex);
    return seen;
  }
  std::mutex mutex;
  std::vector<std::string> seen;
};

class HostSitePagesTest : public ::testing::Test {
 protected:
  HostSitePagesTest()
      : guard(std::make_shared<RecordingGuard>()), site([this](host::HttpHostOptions& o) {
          // The path is registered in lower case, and a request in mixed case must still find it.
          o.site.pages["/admin/base/echo.asp"] = echo;
          o.site.guard = guard;
          o.site.home = "/admin/base/echo.asp";
        }) {}
  // Declared before the site, as members are built in this order and the site's options take a
  // copy of this pointer.
  std::shared_ptr<RecordingGuard> guard;
  ServingSite site;
};

TEST_F(HostSitePagesTest, ARegisteredPathReachesItsHandlerWithFieldsAndSession) {
  auto anonymous = site.client().Get("/ADMIN/Base/Echo.asp?x=1");
  ASSERT_TRUE(anonymous);
  // The target keeps the case the client sent although routing ignores it; the absent "big" gives
  // size 0.
  EXPECT_EQ(anonymous->body,
            "GET|/ADMIN/Base/Echo.asp?x=1|1|0|-|127.0.0.1:" + std::to_string(site.port()));
  EXPECT_EQ(anonymous->get_header_value("Cache-Control"), "no-store");

  auto login = site.client().Post(
      "/admin/login",
      httplib::Params{{"UserName", "admin"}, {"UserPassword", ServingSite::kPassword}});
  ASSERT_TRUE(login);
  EXPECT_EQ(login->get_header_value("Location"), "/admin/base/echo.asp");  // the site's home
  const std::string set_cookie = login->get_header_value("Set-Cookie");
  // Keeps only the name and value before the first ";", as a client does not send the cookie's
  // attributes back.
  const std::string cookie = set_cookie.substr(0, set_cookie.find(';'));
  auto posted = site.client().Post("/admin/base/echo.asp", {{"Cookie", cookie}},
                                   httplib::Params{{"x", "2"}, {"big", std::string(100000, 'b')}});
  ASSERT_TRUE(posted);
  // The first 36 characters end with the first letter of the user name "admin", which proves that
  // the session arrived.
  EXPECT_EQ(posted->body.substr(0, 36), "POST|/admin/base/echo.asp|2|100000|a");
}

TEST_F(HostSitePagesTest, APostFromAnotherSiteOrALargeOneWithoutASessionIsRefused) {
  auto foreign = site.client().Post("/admin/base/echo.asp", {{"Origin", "http://evil.example"}},
                                    httplib::Params{{"x", "1"}});
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->status, 403);
  // The same 100000 bytes are accepted with a session in the test above, so the missing session is
  // what makes the difference.
  auto large = site.client().Post("/admin/base/echo.asp",
                                  httplib::Params{{"big", std::string(100000, 'b')}});
  ASSERT_TRUE(large);
  EXPECT_EQ(large->status, 413);
  auto put = site.client().Put("/admin/base/echo.asp", "x", "text/plain");
  ASSERT_TRUE(put);
  EXPECT_EQ(put->status, 405);
}

TEST_F(HostSitePagesTest, TheGuardMayAnswerBeforeARunAndSeesEveryRunEnd) {
  const std::string cookie = site.log_in();
  auto stopped = site.client().Post("/admin/news/NewsSave.asp", {{"Cookie", cookie}},
                                    httplib::Params{{"stop", "1"}, {"result", "upindex"}});
  ASSERT_TRUE(stopped);
  EXPECT_EQ(stopped->status, 409);
  EXPECT_EQ(stopped->body, "stopped");
  // The run was stopped beforehand, so after_run must not have been called.
  EXPECT_TRUE(guard->seen_now().empty());

  auto replaced = site.client().Post("/admin/news/NewsSave.asp", {{"Cookie", cookie}},
                                     httplib::Params{{"replace", "1"}, {"result", "none"}});
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->body, "replaced");

  site.add_articles(2);
  // Asks for a replacement as well, so the page's own text in the answer shows that the host
  // ignored the guard's offer.
  auto streamed = site.client().Post(
      "/admin/news/NewsSave.asp", {{"Cookie", cookie}},
      httplib::Params{{"replace", "1"}, {"result", "Ref"}, {"CategoryID", "1"}, {"reType", "1"}});
  ASSERT_TRUE(streamed);
  EXPECT_NE(streamed->body.find("showpro"),
            std::string::npos);  // a streamed page is never replaced
  // Stopped before the record is read, because a client that has its answer does not prove that
  // after_run has finished.
  site.stop();
  const std::vector<std::string> seen = guard->seen_now();
  // Three posts but two entries, as the stopped one never ran.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].rfind("page:", 0), 0u);
  EXPECT_EQ(seen[1], "streamed");
}

}  // namespace
}  // namespace orvo::testing
