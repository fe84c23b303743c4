// The session cookie, requests that other sites start, the log-in brake
// (parallel guesses, accounts and addresses kept apart, clients behind a
// proxy) and the session time-out, over HTTP.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <vector>

#include "host/serving_site.h"
#include "store/database.h"
#include "store/password.h"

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

// The brake in this server's memory and the one in the database (on the suite's engine).
constexpr bool kBrakeStores[] = {false, true};

const char* store_name(bool shared) {
  return shared ? "shared brake" : "brake in memory";
}

// A site whose users ed0..ed7 have the passwords "password of edN".
struct Newsroom {
  explicit Newsroom(bool shared, std::vector<std::string> proxies = {})
      : site([&](host::HttpHostOptions& o) {
          o.shared_state = shared;
          o.https.trusted_proxies = proxies;
        }) {
    store::Database db = store::Database::open(site.paths().db);
    for (int i = 0; i < 8; ++i)
      db.execute(
          "INSERT INTO UserManage (UserName, UserPassword, Purview) VALUES (?, ?, '')",
          {"ed" + std::to_string(i), store::hash_password("password of ed" + std::to_string(i))});
  }
  ServingSite site;
};

int log_in_status(const ServingSite& site, const std::string& name, const std::string& password,
                  const httplib::Headers& headers = {}) {
  auto res = site.client().Post("/admin/login", headers,
                                httplib::Params{{"UserName", name}, {"UserPassword", password}});
  return res ? res->status : 0;
}

// The statuses of `n` log-ins sent at once, in ascending order.
std::vector<int> at_once(int n, const std::function<int(int)>& log_in) {
  std::vector<std::future<int>> answers;
  for (int i = 0; i < n; ++i) answers.push_back(std::async(std::launch::async, log_in, i));
  std::vector<int> statuses;
  for (auto& a : answers) statuses.push_back(a.get());
  std::sort(statuses.begin(), statuses.end());
  return statuses;
}

// Whether the brake holds `name` at this client: past its free failures, of
// two wrong passwords at once the second meets the wait the first sets. On a
// busy machine the first check may outlast that wait (a second); each failure
// doubles it, so a third try shows the brake whatever the pace, and three
// tries stay within the account's own free failures.
bool braked(const ServingSite& site, const std::string& name, const httplib::Headers& from = {}) {
  for (int tries = 0; tries < 3; ++tries) {
    const auto statuses = at_once(2, [&](int) { return log_in_status(site, name, "wrong", from); });
    if (statuses.back() == 429) return true;
  }
  return false;
}

// The status of a correct log-in once the wait that the brake set is over.
int after_the_wait(const ServingSite& site, const std::string& name, const std::string& password) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int status = log_in_status(site, name, password);
  for (; status == 429 && std::chrono::steady_clock::now() < give_up;
       status = log_in_status(site, name, password))
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  return status;
}

TEST(HostSecurity, EightCorrectLogInsAtOnceFromOneAddressAllSucceed) {
  for (const bool shared : kBrakeStores) {
    const Newsroom room(shared);
    const ServingSite& site = room.site;
    const std::vector<int> all_in(8, 302);
    EXPECT_EQ(at_once(8,
                      [&](int i) {
                        const std::string n = std::to_string(i);
                        return log_in_status(site, "ed" + n, "password of ed" + n);
                      }),
              all_in)
        << store_name(shared) << ": eight editors";
    EXPECT_EQ(at_once(8, [&](int) { return log_in_status(site, "ed0", "password of ed0"); }),
              all_in)
        << store_name(shared) << ": one editor in eight tabs";
  }
}

TEST(HostSecurity, FailuresOnOneAccountDoNotSlowAnotherFromTheSameAddress) {
  for (const bool shared : kBrakeStores) {
    const Newsroom room(shared);
    const ServingSite& site = room.site;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(log_in_status(site, "ed0", "wrong"), 401);
    EXPECT_TRUE(braked(site, "ed0")) << store_name(shared);
    EXPECT_EQ(log_in_status(site, "ed1", "password of ed1"), 302) << store_name(shared);
    EXPECT_EQ(log_in_status(site, "ed2", "wrong"), 401) << store_name(shared);
  }
}

TEST(HostSecurity, ALogInOnOnesOwnAccountLeavesTheBrakeOnAnother) {
  for (const bool shared : kBrakeStores) {
    const Newsroom room(shared);
    const ServingSite& site = room.site;
    // The guesser holds ed1's account and guesses at ed0's.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(log_in_status(site, "ed0", "guess"), 401);
    EXPECT_EQ(log_in_status(site, "ed1", "password of ed1"), 302);
    EXPECT_TRUE(braked(site, "ed0")) << store_name(shared);
    // Its owner's own log-in ends the brake on it.
    EXPECT_EQ(after_the_wait(site, "ed0", "password of ed0"), 302) << store_name(shared);
    EXPECT_EQ(log_in_status(site, "ed0", "typo"), 401) << store_name(shared);
  }
}

TEST(HostSecurity, BehindATrustedProxyEachClientHasItsOwnRecord) {
  const httplib::Headers first{{"X-Forwarded-For", "198.51.100.1"}},
      second{{"X-Forwarded-For", "198.51.100.2"}};
  for (const bool shared : kBrakeStores) {
    const Newsroom room(shared, {"127.0.0.1"});
    const ServingSite& site = room.site;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(log_in_status(site, "ed0", "wrong", first), 401);
    EXPECT_TRUE(braked(site, "ed0", first)) << store_name(shared);
    EXPECT_EQ(log_in_status(site, "ed0", "password of ed0", second), 302) << store_name(shared);
  }
  for (const bool shared : kBrakeStores) {
    // From a peer that is no proxy, the header is the client's own invention.
    const Newsroom room(shared);
    const ServingSite& site = room.site;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(log_in_status(site, "ed0", "wrong", first), 401);
    EXPECT_TRUE(braked(site, "ed0", second)) << store_name(shared);
  }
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
