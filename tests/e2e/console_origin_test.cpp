// Which requests the console's side answers, over HTTP: only what its own
// origin starts (Sec-Fetch-Site, Origin, Referer), a GET that acts only with
// Sec-Fetch-Site or the session's token, and with an admin origin only at
// that origin, which serves nothing else.
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <filesystem>
#include <string>
#include <vector>

#include "store/database.h"
#include "support/served_instance.h"

namespace orvo::testing {
namespace {

constexpr const char* kPassword = "correct horse";
// Has no leading "&", because it serves both as the tail of a query and as part of a form body;
// callers put the separator in front.
constexpr const char* kCategory = "CategoryID=1&CategoryName=News&CategoryPath=news";

// An instance with the console plugged in and category 1 ("news") holding
// `articles` articles, NewsID 1 up.
class ConsoleOriginSite {
 public:
  // The options go to the served instance before the body runs, so an origin it rejects makes this
  // constructor throw, which the last test relies on. The rows are then written straight into the
  // database of the running instance.
  explicit ConsoleOriginSite(int articles = 0,
                             std::function<void(host::HttpHostOptions&)> configure = {})
      : served_({.admin_password = kPassword, .configure = std::move(configure)}) {
    store::Database db = served_.open_db();
    db.execute(
        "INSERT INTO Category (CategoryID, CategoryParent, CategoryPath, CategoryName, FileExt, "
        "PageSize, NewsTemplet, UpParentCategory) VALUES (1, '0', 'news', 'News', 'htm', 10, "
        "'<h1>[qx:title]</h1>', '')");
    // Article 1 gets the title "Article 1" and the file name "a1". With the default of 0 the
    // category stays empty.
    for (int i = 1; i <= articles; ++i)
      db.execute(
          "INSERT INTO News (CategoryID, Title, Content, InputDate, FileName, DatePath, PageNo, "
          "InputUser, TitleNews) VALUES ('1', ?, 'body', '2024-01-02 03:04:05', ?, '20240102', "
          "1, 'admin', 'false')",
          {"Article " + std::to_string(i), "a" + std::to_string(i)});
  }

  // Sent by the tests as the Origin or the start of the Referer that counts as the console's own.
  std::string self() const { return served_.origin(); }
  // Gives back the cookie for the caller to send. This class does not keep it, so a test can hold
  // two sessions side by side and say with each request which one it means.
  std::string log_in() const { return served_.log_in("admin", kPassword); }
  httplib::Client client() const { return served_.client(); }
  // Opens the database anew for each call and reads the first field of the result, so the
  // statement has to yield a row that starts with an integer, as count(*) does.
  long long count(const std::string& sql) const {
    return served_.open_db().query(sql).field(0).integer();
  }
  const app::InstancePaths& paths() const { return served_.paths(); }

 private:
  // Built before the constructor body, which needs its database.
  ServedInstance served_;
};

// A GET carries its parameters in the target alone. With another method the request is a POST with
// a fixed "upindex" body, so a POST target needs no query.
httplib::Result send(const ConsoleOriginSite& site, const std::string& method,
                     const std::string& target, const httplib::Headers& headers) {
  if (method == "GET") return site.client().Get(target, headers);
  return site.client().Post(target, headers, "result=upindex&" + std::string(kCategory),
                            "application/x-www-form-urlencoded");
}

// The session's token, as the follow-up buttons of a page carry it.
std::string action_token(const std::string& page) {
  // Stays empty when the page holds no token, which callers check with ASSERT_FALSE. The pattern
  // wants the quote right after the digits, so the token has to be the last parameter of a quoted
  // address.
  std::string token;
  RE2::PartialMatch(page, "&ActionToken=([0-9a-f]+)'", &token);
  return token;
}

// Gets the token from the result page of an "upindex" action. It posts with Sec-Fetch-Site
// "same-origin", since a GET without that header would already need the token being looked for. No
// response, or a page without a token, gives "".
std::string token_of_session(const ConsoleOriginSite& site, const std::string& cookie) {
  auto page = site.client().Post(
      "/admin/news/NewsSave.asp", {{"Cookie", cookie}, {"Sec-Fetch-Site", "same-origin"}},
      "result=upindex&" + std::string(kCategory), "application/x-www-form-urlencoded");
  return page ? action_token(page->body) : "";
}

TEST(ConsoleOrigin, TheConsoleAndThePageAnswerOnlyWhatTheirOwnOriginStarts) {
  ConsoleOriginSite site;
  const std::string cookie = site.log_in();
  // Needed for the cases without Sec-Fetch-Site, where a GET on NewsSave.asp is answered only with
  // the token.
  const std::string token = token_of_session(site, cookie);
  ASSERT_FALSE(token.empty());
  const std::string self = site.self();
  // The same host with another port: same-site to a browser, yet a different origin.
  const std::string other_port = "http://127.0.0.1:1";
  // The mixed cases show that one good header does not outweigh a bad one: the own Origin with
  // "same-site" is refused, and so is "same-origin" with a Referer from another port. Sending none
  // of the three headers is accepted.
  const struct {
    const char* name;
    httplib::Headers headers;
    bool answered;
  } cases[] = {
      {"no header", {}, true},
      {"same-origin", {{"Sec-Fetch-Site", "same-origin"}}, true},
      {"none (typed)", {{"Sec-Fetch-Site", "none"}}, true},
      {"Same-Origin", {{"Sec-Fetch-Site", "Same-Origin"}}, true},
      {"same-site (another port)", {{"Sec-Fetch-Site", "same-site"}}, false},
      {"cross-site", {{"Sec-Fetch-Site", "cross-site"}}, false},
      {"own Origin", {{"Origin", self}}, true},
      {"own Origin, same-origin", {{"Origin", self}, {"Sec-Fetch-Site", "same-origin"}}, true},
      {"own Origin, same-site", {{"Origin", self}, {"Sec-Fetch-Site", "same-site"}}, false},
      {"Origin of another port", {{"Origin", other_port}}, false},
      {"Origin null", {{"Origin", "null"}}, false},
      {"own Referer", {{"Referer", self + "/admin/news/NewsManage.asp"}}, true},
      {"Referer of another port", {{"Referer", other_port + "/x.htm"}}, false},
      {"Referer of another host", {{"Referer", "http://evil.example/x.htm"}}, false},
      {"same-origin, Referer of another port",
       {{"Sec-Fetch-Site", "same-origin"}, {"Referer", other_port + "/x.htm"}},
       false},
  };
  // A page that only shows and an action that changes something, each by GET and by POST. With 15
  // header sets this makes 60 requests, and the expected answer depends on the headers alone.
  const std::pair<const char*, std::string> targets[] = {
      {"GET", "/admin/base/menu.asp"},
      {"POST", "/admin/base/menu.asp"},
      {"GET", "/admin/news/NewsSave.asp?result=upindex&" + std::string(kCategory) +
                  "&ActionToken=" + token},
      {"POST", "/admin/news/NewsSave.asp"},
  };
  for (const auto& [method, target] : targets) {
    for (const auto& c : cases) {
      // A copy, because the same case is used again for the next target and must not collect
      // cookies.
      httplib::Headers headers = c.headers;
      headers.emplace("Cookie", cookie);
      auto res = send(site, method, target, headers);
      ASSERT_TRUE(res) << method << " " << target << ", " << c.name;
      EXPECT_EQ(res->status, c.answered ? 200 : 403)
          << method << " " << target << ", " << c.name << "\n"
          << res->body;
    }
  }
}

TEST(ConsoleOrigin, AGetFromAnotherPortOfTheHostChangesNothing) {
  ConsoleOriginSite site(2);
  const std::string cookie = site.log_in();
  // Asks for article 1 to be deleted. It is kept without a token so that the loop below can append
  // wrong ones and the end of the test the right one.
  const std::string del =
      "/admin/news/NewsSave.asp?result=exe&exe=del&DelID=1&" + std::string(kCategory);
  const std::string add =
      "/admin/news/NewsSave.asp?result=ADD&Title=Planted&Content=x&" + std::string(kCategory);
  // What an <img> on another port sends (same-site, with the Strict cookie),
  // and what an old browser sends for it with no-referrer: nothing.
  const httplib::Headers same_site = {{"Cookie", cookie}, {"Sec-Fetch-Site", "same-site"}};
  const httplib::Headers bare = {{"Cookie", cookie}};
  // Both header sets hold a valid session, so the refusals do not come from a missing login.
  for (const auto* headers : {&same_site, &bare}) {
    // Covers no token, an empty one, and one that has the right form but does not belong to this
    // session.
    for (const std::string& target :
         {del, add, del + "&ActionToken=", del + "&ActionToken=0123456789abcdef0123456789abcdef"}) {
      auto res = site.client().Get(target, *headers);
      ASSERT_TRUE(res);
      EXPECT_EQ(res->status, 403) << target;
    }
    // Logging out by GET is an action too and needs the same proof as deleting.
    auto out = site.client().Get("/admin/logout", *headers);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->status, 403);
  }
  EXPECT_EQ(site.count("SELECT count(*) FROM News"), 2);
  // The menu page only shows something, so the cookie is enough here even without Sec-Fetch-Site
  // or a token.
  auto still = site.client().Get("/admin/base/menu.asp", {{"Cookie", cookie}});
  ASSERT_TRUE(still);
  EXPECT_EQ(still->status, 200) << "the session ended";

  // The follow-up buttons carry the token: followed without Sec-Fetch-Site, they act.
  const std::string token = token_of_session(site, cookie);
  ASSERT_FALSE(token.empty());
  auto deleted = site.client().Get(del + "&ActionToken=" + token, bare);
  ASSERT_TRUE(deleted);
  EXPECT_EQ(deleted->status, 200);
  EXPECT_EQ(site.count("SELECT count(*) FROM News WHERE NewsID = 1"), 0) << deleted->body;
  // The token belongs to the session and is not used up by one action: the page that reports the
  // deletion offers the same one again.
  EXPECT_EQ(action_token(deleted->body), token);
  // Another session's token is no use.
  const std::string other = site.log_in();
  auto foreign = site.client().Get("/admin/logout?ActionToken=" + token, {{"Cookie", other}});
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->status, 403);
  // Comes last because it ends the session that the steps above depend on.
  auto out = site.client().Get("/admin/logout?ActionToken=" + token, bare);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->status, 302);
  auto after = site.client().Get("/admin/base/menu.asp", {{"Cookie", cookie}});
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, 302) << "the session goes on after its logout";
}

constexpr const char* kAdminOrigin = "http://console.test";
constexpr const char* kPublicName = "www.test";

// Passed as `configure`, so both names are set before the instance starts to serve.
void with_admin_origin(host::HttpHostOptions& options) {
  options.admin_origin = kAdminOrigin;
  options.server_name = kPublicName;
}

TEST(ConsoleOrigin, WithAnAdminOriginOnlyThatOriginServesTheConsole) {
  ConsoleOriginSite site(1, with_admin_origin);
  // The client still connects to the test server's address; only the Host header tells the
  // instance which of its two names is meant, so neither name has to resolve.
  const httplib::Headers admin_host = {{"Host", "console.test"}};
  const httplib::Params login = {{"UserName", "admin"}, {"UserPassword", kPassword}};

  // The name and password are right. The refusal comes from asking at the public side, and no
  // cookie may be handed out there.
  auto public_login = site.client().Post("/admin/login", login);
  ASSERT_TRUE(public_login);
  EXPECT_EQ(public_login->status, 403);
  EXPECT_FALSE(public_login->has_header("Set-Cookie"));
  // The log-in link of the public pages leads on to the console.
  auto form = site.client().Get("/admin/index.htm");
  ASSERT_TRUE(form);
  EXPECT_EQ(form->status, 302);
  EXPECT_EQ(form->get_header_value("Location"), "http://console.test/admin/index.htm");

  auto logged_in = site.client().Post("/admin/login", admin_host, login);
  ASSERT_TRUE(logged_in);
  ASSERT_EQ(logged_in->status, 302);
  const std::string set_cookie = logged_in->get_header_value("Set-Cookie");
  // Keeps the "name=value" part before the first ";", since the attributes after it are not sent
  // back. With no ";" find gives npos and the whole text is kept.
  const std::string cookie = set_cookie.substr(0, set_cookie.find(';'));
  // A valid cookie and "same-origin" leave the host as the only ground for refusal. The console
  // set is a copy that differs just by its Host.
  const httplib::Headers at_public = {{"Cookie", cookie}, {"Sec-Fetch-Site", "same-origin"}};
  httplib::Headers at_console = at_public;
  at_console.emplace("Host", "console.test");

  for (const char* target : {"/admin/base/menu.asp", "/admin/news/NewsManage.asp?CategoryID=1",
                             "/admin/news/NewsSave.asp?result=upindex&CategoryID=1"}) {
    auto refused = site.client().Get(target, at_public);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403) << target;
    auto served = site.client().Get(target, at_console);
    ASSERT_TRUE(served);
    EXPECT_EQ(served->status, 200) << target;
  }
  // A script of a public page posts from the public origin.
  httplib::Headers scripted = at_console;
  // Host, cookie and Sec-Fetch-Site still match the console, so the foreign Origin alone must
  // bring the 403.
  scripted.emplace("Origin", site.self());
  auto posted = site.client().Post("/admin/base/UserManage.asp", scripted,
                                   httplib::Params{{"action", "save"}, {"UserName", "intruder"}});
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->status, 403);

  // The console links to the public site by its own name.
  auto home = site.client().Get("/admin/base/menu.asp", at_console);
  ASSERT_TRUE(home);
  EXPECT_NE(home->body.find("href=\"http://www.test/\""), std::string::npos) << home->body;
  // The console's origin serves no public page: its scripts would run as the console.
  auto page = site.client().Get("/index.htm?x=1", at_console);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 302);
  EXPECT_EQ(page->get_header_value("Location"), "http://www.test/index.htm?x=1");
  // The same page without the console's Host is served directly.
  auto reader = site.client().Get("/index.htm");
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->status, 200);
}

TEST(ConsoleOrigin, AnAdminOriginIsAnOriginOfItsOwn) {
  // Captures by copy, because the returned function runs after the two parameters are gone.
  const auto serve_at = [](std::string origin, std::string server_name) {
    return [=](host::HttpHostOptions& options) {
      options.admin_origin = origin;
      options.server_name = server_name;
    };
  };
  // Refused for lack of a scheme.
  EXPECT_THROW(ConsoleOriginSite(0, serve_at("console.test", "www.test")), std::invalid_argument);
  // Refused because an origin has no path; the single "/" in the accepted case below is tolerated.
  EXPECT_THROW(ConsoleOriginSite(0, serve_at("http://console.test/admin/", "www.test")),
               std::invalid_argument);
  // Port 80 is the default of http, so this is the public site's own origin written differently.
  EXPECT_THROW(ConsoleOriginSite(0, serve_at("http://www.test:80", "www.test")),
               std::invalid_argument);
  // Upper case in scheme and host is accepted, and sharing port 8080 does no harm as long as the
  // host names differ.
  EXPECT_NO_THROW(ConsoleOriginSite(0, serve_at("HTTP://Console.Test:8080/", "www.test:8080")));
}

}  // namespace
}  // namespace orvo::testing
