// The session cookie, requests that other sites start, the log-in brake
// under parallel guesses and the session time-out, over HTTP.
#include <gtest/gtest.h>

#include <future>
#include <vector>

#include "host/serving_site.h"
#include "store/database.h"

namespace orvo::testing {
namespace {

httplib::Params admin_login(const std::string& password = ServingSite::kPassword) {
  return {{"UserName", "admin"}, {"UserPassword", password}};
}

// Which requests count as HTTPS is a table in request_origin_test; here the
// cookie that follows from it.
TEST(HostSecurity, TheSessionCookieIsStrictAndSecureOverHttps) {
  const struct {
    const char* name;
    std::vector<std::string> proxies;
    bool secure;
  } cases[] = {
      {"header from an untrusted peer", {}, false},
      {"header from a trusted proxy", {"127.0.0.1"}, true},
  };
  for (const auto& c : cases) {
    ServingSite site([&](host::HttpHostOptions& o) { o.https.trusted_proxies = c.proxies; });
    httplib::Headers headers = {{"X-Forwarded-Proto", "https"}};
    auto login = site.client().Post("/admin/login", headers, admin_login());
    ASSERT_TRUE(login) << c.name;
    ASSERT_EQ(login->status, 302) << c.name;
    const std::string cookie = login->get_header_value("Set-Cookie");
    EXPECT_NE(cookie.find("; HttpOnly; SameSite=Strict"), std::string::npos) << cookie;
    EXPECT_EQ(cookie.find("; Secure") != std::string::npos, c.secure) << c.name << ": " << cookie;

    headers.emplace("Cookie", cookie.substr(0, cookie.find(';')));
    headers.emplace("Sec-Fetch-Site", "same-origin");
    auto out = site.client().Get("/admin/logout", headers);
    ASSERT_TRUE(out);
    const std::string cleared = out->get_header_value("Set-Cookie");
    EXPECT_NE(cleared.find("Max-Age=0"), std::string::npos) << cleared;
    EXPECT_EQ(cleared.find("; Secure") != std::string::npos, c.secure) << c.name << ": " << cleared;
  }
}

TEST(HostSecurity, ATrustedProxyMustBeAnAddress) {
  EXPECT_THROW(ServingSite([](host::HttpHostOptions& o) { o.https.trusted_proxies = {"proxy"}; }),
               std::invalid_argument);
}

TEST(HostSecurity, RequestsThatAnotherSiteStartsAreRefused) {
  ServingSite site;
  const std::string cookie = site.log_in();
  const struct {
    const char* fetch_site;
    int status;
  } cases[] = {{"cross-site", 403}, {"Cross-Site", 403}, {"same-origin", 200}, {"none", 200}};
  for (const auto& c : cases) {
    auto page = site.client().Get("/admin/news/NewsSave.asp?result=upindex",
                                  {{"Cookie", cookie}, {"Sec-Fetch-Site", c.fetch_site}});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, c.status) << c.fetch_site;

    auto login =
        site.client().Post("/admin/login", {{"Sec-Fetch-Site", c.fetch_site}}, admin_login());
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, c.status == 403 ? 403 : 302) << c.fetch_site;
    EXPECT_EQ(login->has_header("Set-Cookie"), c.status != 403) << c.fetch_site;
  }
  auto foreign =
      site.client().Post("/admin/login", {{"Origin", "http://evil.example"}}, admin_login());
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->status, 403);
  EXPECT_FALSE(foreign->has_header("Set-Cookie"));
}

TEST(HostSecurity, ParallelWrongPasswordsMeetTheBrake) {
  ServingSite site;
  // No more than the server has threads (at least 8), so that all are checked at once.
  constexpr int kGuesses = 8;
  std::vector<std::future<int>> answers;
  for (int i = 0; i < kGuesses; ++i)
    answers.push_back(std::async(std::launch::async, [&, i] {
      auto res = site.client().Post("/admin/login", admin_login("guess " + std::to_string(i)));
      return res ? res->status : 0;
    }));
  int refused = 0, wrong = 0;
  for (auto& a : answers) {
    const int status = a.get();
    refused += status == 429;
    wrong += status == 401;
  }
  EXPECT_GE(refused, 1);
  EXPECT_EQ(refused + wrong, kGuesses);
}

TEST(HostSecurity, AnUnsetSessionTimeOutKeepsTheSessionBetweenPages) {
  ServingSite site;
  store::Database::open(site.paths().db).execute("UPDATE Config SET STimeOut = 0");
  const std::string cookie = site.log_in();
  for (int i = 0; i < 3; ++i) {
    auto page = site.client().Get("/admin/news/NewsSave.asp",
                                  {{"Cookie", cookie}, {"Sec-Fetch-Site", "same-origin"}});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200) << "page " << i;
  }
}

}  // namespace
}  // namespace orvo::testing
