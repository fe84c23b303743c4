/*
 * Drives the HTTP host over real loopback connections and checks what comes back: redirects,
 * log-in and log-out, request origin, streaming, request fields and static files. Each test builds
 * its own HttpFixture, so sessions, counted log-in failures and database changes do not pass from
 * one test to the next. Most tests run the application's own page; two hand in a runner of their
 * own to look at the host apart from it. A client result is asserted before it is dereferenced,
 * because it is empty when no answer came.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "e2e/http_fixture.h"
#include "store/database.h"
#include "support/handed_value.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;

std::string head_for(const std::string& language) {
  return expected_instance_head(language);
}

TEST(HttpHost, WithoutASessionThePageRedirectsToTheLogin) {
  HttpFixture site;
  auto res = site.client().Get("/admin/news/NewsSave.asp?result=upindex");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 302);
  EXPECT_EQ(res->get_header_value("Location"), "../index.htm");
  auto login = site.client().Get("/admin/index.htm");
  ASSERT_TRUE(login);
  EXPECT_EQ(login->status, 200);
  EXPECT_NE(login->body.find("name=\"UserPassword\""), std::string::npos);
}

TEST(HttpHost, AfterALogInThePageHeadComesInTheConfiguredLanguage) {
  HttpFixture site;
  const std::string cookie = site.log_in();
  auto res = site.client().Get("/admin/news/NewsSave.asp",
                               {{"Cookie", cookie}, {"Sec-Fetch-Site", "same-origin"}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  // rfind with position 0 looks only at the start of the body, so a result of 0 means that the
  // body begins with this head; the same words further down would not pass.
  EXPECT_EQ(res->body.rfind(head_for("en"), 0), 0u) << res->body;

  // The row changes under the running host, and the same cookie is used again. The second answer
  // passes only if the language is read anew after the first request.
  store::Database::open(site.paths().db).execute("UPDATE Config SET Language = 'zh-CN'");
  auto zh = site.client().Get("/admin/news/NewsSave.asp",
                              {{"Cookie", cookie}, {"Sec-Fetch-Site", "same-origin"}});
  ASSERT_TRUE(zh);
  EXPECT_EQ(zh->body.rfind(head_for("zh-CN"), 0), 0u) << zh->body;
}

TEST(HttpHost, WrongPasswordsAndForgedCookiesAreRefused) {
  HttpFixture site;
  auto wrong = site.client().Post(
      "/admin/login", httplib::Params{{"UserName", "admin"}, {"UserPassword", "guess"}});
  ASSERT_TRUE(wrong);
  EXPECT_EQ(wrong->status, 401);
  // Without a Set-Cookie header, no session was handed out along with the refusal.
  EXPECT_FALSE(wrong->has_header("Set-Cookie"));

  // A well-formed cookie that no log-in issued must end like no cookie at all, in the redirect to
  // the login.
  const std::string forged = "orvo_session=" + std::string(64, 'a');
  auto page = site.client().Get("/admin/news/NewsSave.asp", {{"Cookie", forged}});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 302);

  // The session value is the stored hash, not the password: knowing the hash
  // from elsewhere does not log in through the form either.
  const std::string hash =
      store::Database::open(site.paths().db)
          .query("SELECT UserPassword FROM UserManage WHERE UserName = 'admin'")
          .field("UserPassword")
          .text();
  // This is the second failure from this address, and 401 is still expected. More wrong tries
  // ahead of it could run into the 429 that the next test provokes with five.
  auto with_hash = site.client().Post(
      "/admin/login", httplib::Params{{"UserName", "admin"}, {"UserPassword", hash}});
  ASSERT_TRUE(with_hash);
  EXPECT_EQ(with_hash->status, 401);
}

TEST(HttpHost, RepeatedFailuresFromOneAddressAreSlowedDown) {
  HttpFixture site;
  int last_status = 0;
  // Only the last status is kept: the fifth failure must be slowed down, while the test leaves
  // open at which earlier try that begins.
  for (int i = 0; i < 5; ++i) {
    auto res = site.client().Post("/admin/login",
                                  httplib::Params{{"UserName", "admin"}, {"UserPassword", "nope"}});
    ASSERT_TRUE(res);
    last_status = res->status;
  }
  EXPECT_EQ(last_status, 429);
  // While the address is held back even the right password gets 429, so an answer in that time
  // does not tell whether a guess was right.
  auto right = site.client().Post(
      "/admin/login",
      httplib::Params{{"UserName", "admin"}, {"UserPassword", HttpFixture::kPassword}});
  ASSERT_TRUE(right);
  EXPECT_EQ(right->status, 429);
  EXPECT_TRUE(right->has_header("Retry-After"));
}

TEST(HttpHost, ThePageActsOnlyForRequestsFromThisSite) {
  HttpFixture site;
  const std::string cookie = site.log_in();
  const std::string self = "http://127.0.0.1:" + std::to_string(site.port());
  const struct {
    const char* header;
    std::string value;
    int status;
  } cases[] = {
      {"Referer", self + "/admin/news/NewsManage.asp?x=1", 200},
      {"Origin", self, 200},
      {"Referer", "http://evil.example/page", 403},
      {"Origin", "http://evil.example", 403},
      {"Origin", "null", 403},
      {"Referer", "http://127.0.0.1:1/", 403},
  };
  for (const auto& c : cases) {
    auto res = site.client().Get(
        "/admin/news/NewsSave.asp?result=upindex",
        {{"Cookie", cookie}, {c.header, c.value}, {"Sec-Fetch-Site", "same-origin"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status) << c.header << ": " << c.value;
  }
}

TEST(HttpHost, LogOutEndsTheSession) {
  HttpFixture site;
  const std::string cookie = site.log_in();
  auto out =
      site.client().Get("/admin/logout", {{"Cookie", cookie}, {"Sec-Fetch-Site", "same-origin"}});
  ASSERT_TRUE(out);
  EXPECT_EQ(out->status, 302);
  // The old cookie is sent again on purpose: the session must have ended on the server, not just
  // in the browser.
  auto page = site.client().Get("/admin/news/NewsSave.asp",
                                {{"Cookie", cookie}, {"Sec-Fetch-Site", "same-origin"}});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 302);
}

// Runner and client wait for each other. The runner stops after its first flush until the client
// has seen that part; if the host kept the part back, the wait would run out after 10 s and hand
// over false. No log-in is needed, as the handed-in runner takes the place of the page that asks
// for one.
TEST(HttpHost, AFlushedPartArrivesBeforeTheRequestEnds) {
  std::promise<void> received;
  std::shared_future<void> released = received.get_future().share();
  HandedValue<bool> released_by_client;
  HttpFixture site([&](const host::ObjectContext& objects) {
    objects.response->write("first part|");
    objects.response->flush();
    released_by_client.set(released.wait_for(std::chrono::seconds(10)) ==
                           std::future_status::ready);
    objects.response->write("second part");
    objects.response->flush();
    objects.response->write("|tail");
  });
  std::string body;
  bool signalled = false;
  auto res = site.client().Get("/admin/news/NewsSave.asp", [&](const char* data, size_t n) {
    body.append(data, n);
    // The callback runs for each piece and the body keeps the first part, so the flag is needed: a
    // second set_value on the same promise would throw.
    if (!signalled && body.find("first part|") != std::string::npos) {
      signalled = true;
      received.set_value();
    }
    return true;
  });
  ASSERT_TRUE(res);
  EXPECT_TRUE(released_by_client.get());
  EXPECT_EQ(body, "first part|second part|tail");
  EXPECT_EQ(res->get_header_value("Transfer-Encoding"), "chunked");
}

TEST(HttpHost, RequestFieldsReachThePage) {
  // The runner writes the fields back joined by "|", so that one comparison covers them all. It
  // asks for "delid" where the form sends "DelID", which checks that names match without regard to
  // case.
  HttpFixture site([](const host::ObjectContext& objects) {
    const host::Request& r = *objects.request;
    objects.response->write(r.value("result") + "|" + std::to_string(r.count("delid")) + "|" +
                            r.value("DelID") + "|" + r.value("Title") + "|" +
                            r.server_variable("SERVER_NAME") + "|" +
                            r.server_variable("PATH_INFO"));
  });
  // "result" comes both in the query (ADD) and in the form (Modify), and the query must win. The
  // two DelID fields count as 2 and read as one value, "4, 9".
  httplib::MultipartFormDataItems form = {{"result", "Modify", "", ""},
                                          {"DelID", "4", "", ""},
                                          {"DelID", "9", "", ""},
                                          {"Title", "A & B", "", ""}};
  auto multipart = site.client().Post("/admin/news/NewsSave.asp?result=ADD", form);
  ASSERT_TRUE(multipart);
  EXPECT_EQ(multipart->body, "ADD|2|4, 9|A & B|127.0.0.1:" + std::to_string(site.port()) +
                                 "|/admin/news/NewsSave.asp");

  // A Host header that is no valid host name must not reach SERVER_NAME; the configured name
  // stands in for it. Here "result" is in the form alone, so the form supplies it, and
  // "%E6%96%B0+x" arrives as "新 x".
  auto urlencoded = site.client().Post("/admin/news/NewsSave.asp", {{"Host", "bad host/evil"}},
                                       "result=exe&DelID=1&DelID=2&Title=%E6%96%B0+x",
                                       "application/x-www-form-urlencoded");
  ASSERT_TRUE(urlencoded);
  EXPECT_EQ(urlencoded->body, "exe|2|1, 2|新 x|configured.example|/admin/news/NewsSave.asp");
}

TEST(HttpHost, StaticNamesMatchWithoutRegardToCase) {
  HttpFixture site;
  write_file(site.paths().site_root / "news" / "sports" / "Index.htm", "<p>sports</p>");
  for (const char* path :
       {"/news/sports/Index.htm", "/news/sports/index.htm", "/NEWS/Sports/INDEX.HTM"}) {
    auto res = site.client().Get(path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << path;
    EXPECT_EQ(res->body, "<p>sports</p>");
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8");
  }
  // The content type must follow the extension in capitals as well.
  auto css = site.client().Get("/admin/images/SITE.CSS");
  ASSERT_TRUE(css);
  EXPECT_EQ(css->status, 200);
  EXPECT_EQ(css->get_header_value("Content-Type"), "text/css; charset=utf-8");
  auto front = site.client().Get("/");
  ASSERT_TRUE(front);
  EXPECT_EQ(front->status, 200);
}

TEST(HttpHost, SourcesAndFilesOutsideTheSiteRootAreNeverServed) {
  HttpFixture site;
  // The link's own path lies inside the site root and its target outside, so a check of the path's
  // text alone would let /linked/news.db through.
  fs::create_directory_symlink(site.paths().data, site.paths().site_root / "linked");
  for (const char* target :
       {"/admin/conn.asp", "/admin/CONN.ASP", "/../data/news.db", "/%2e%2e/data/news.db",
        "/admin/..%2f..%2fdata/news.db", "/admin/%2E%2E/%2E%2E/data/events.log",
        "/..%5cdata%5cnews.db", "/linked/news.db", "/data/news.db"}) {
    const std::string response = site.raw_get(target);
    // Any status but 200 will do, since the forms may be turned down at different stages. The body
    // is searched as well, for the words with which every SQLite database file begins.
    EXPECT_EQ(response.rfind("HTTP/1.1 200", 0), std::string::npos) << target << "\n"
                                                                    << response.substr(0, 200);
    EXPECT_EQ(response.find("SQLite format"), std::string::npos) << target;
  }
}

}  // namespace
}  // namespace orvo::testing
