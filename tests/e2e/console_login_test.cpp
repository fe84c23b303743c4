// Every console page needs a session: without one the login, and after it
// back to the page asked for, never to another site.
#include <gtest/gtest.h>

#include "console/console_site.h"
#include "store/database.h"

namespace orvo::testing {
namespace {

// Some of these targets carry a query, one with two parameters, so the trip through the login has
// to bring back ?, = and & unchanged and not just the path.
const char* const kPages[] = {
    "/admin/base/menu.asp",
    "/admin/news/NewsAdd.asp?CategoryName=News&CategoryID=1",
    "/admin/news/NewsManage.asp",
    "/admin/news/NewsRef.asp",
    "/admin/base/Events.asp",
    "/admin/base/Config.asp",
    "/admin/Specialty/SpecialtyManage.asp",
    "/admin/news/NewsAdd.asp?NewsID=1",
    "/admin/news/Media.asp",
};

// Percent-encodes each byte except ASCII letters, digits and - . _ ~, so that a whole path with
// its query fits into one query value. "/a?b=1&c=2" becomes "%2Fa%3Fb%3D1%26c%3D2"; left as it
// was, the & would end the return value and start another parameter.
std::string encoded(const std::string& path) {
  std::string out;
  // The bytes are taken as unsigned because isalnum is undefined for a negative value other than
  // EOF, and because a negative char would print as FFFFFFxx under %02X instead of two digits.
  for (const unsigned char c : path) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      // Three characters such as %2F and the closing null fill the four bytes exactly.
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

TEST(ConsoleLogin, APageWithoutASessionLeadsToTheLoginAndBackAfterIt) {
  ConsoleSite site;
  for (const std::string page : kPages) {
    // The previous round ended logged in. With that session kept, the next page would be served
    // instead of leading to the login.
    site.forget_cookie();
    auto asked = site.get(page);
    ASSERT_TRUE(asked) << page;
    EXPECT_EQ(asked->status, 302) << page;
    // The client reads the Location header decoded.
    EXPECT_EQ(asked->get_header_value("Location"), "/admin/index.htm?return=" + page);

    // Location was compared decoded, so the address is encoded again here before it is asked for.
    // The form must then hold the full target in its return field, because the login post takes it
    // from there.
    auto form = site.get("/admin/index.htm?return=" + encoded(page));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->status, 200);
    EXPECT_EQ(field_value(form->body, "return"), page);

    auto in = site.post(
        "/admin/login",
        {{"UserName", "admin"}, {"UserPassword", ConsoleSite::kPassword}, {"return", page}});
    ASSERT_TRUE(in);
    EXPECT_EQ(in->status, 302);
    EXPECT_EQ(in->get_header_value("Location"), page);
  }
}

TEST(ConsoleLogin, TheLoginLandsOnTheHomeUnlessItReturnsToALocalPath) {
  ConsoleSite site;
  // In turn: nothing, an address that starts with a host, a full URL, a backslash that browsers
  // read as a slash, a script scheme, a path without its leading slash, and a line break that
  // would begin a second header.
  for (const char* given : {"", "//evil.example/", "http://evil.example/admin/", "/\\evil.example",
                            "javascript:x", "admin/base/menu.asp", "/admin/x\r\nSet-Cookie: a=b"}) {
    // The name and password are right in each round, so the login succeeds and only the landing
    // page depends on the given value.
    auto in = site.post(
        "/admin/login",
        {{"UserName", "admin"}, {"UserPassword", ConsoleSite::kPassword}, {"return", given}});
    ASSERT_TRUE(in) << given;
    EXPECT_EQ(in->status, 302) << given;
    EXPECT_EQ(in->get_header_value("Location"), "/admin/base/menu.asp") << given;

    // The form has to drop the value as well, or it would hand it on with the next post. The
    // encoding carries the line break as %0D%0A inside the query.
    auto form = site.get("/admin/index.htm?return=" + encoded(given));
    ASSERT_TRUE(form);
    EXPECT_EQ(field_value(form->body, "return"), "") << given;
  }
}

TEST(ConsoleLogin, TheAdministrationFolderShowsTheLoginInTheSiteLanguage) {
  ConsoleSite site;
  // The folder answers with and without its closing slash, and the file name in other letter case,
  // with 200 and no redirect.
  for (const char* path : {"/admin/", "/admin", "/admin/index.htm", "/ADMIN/Index.htm"}) {
    auto page = site.get(path);
    ASSERT_TRUE(page) << path;
    EXPECT_EQ(page->status, 200) << path;
    EXPECT_TRUE(has_id(page->body, "UserName") && has_id(page->body, "UserPassword") &&
                has_id(page->body, "login-submit"))
        << path;
    EXPECT_NE(page->body.find("<html lang=\"en\">"), std::string::npos);
  }
  // The setting changes in the database while the server is running, so the next request must read
  // it anew. A language kept from the start would fail here.
  store::Database::open(site.paths().db).execute("UPDATE Config SET Language = 'zh-CN'");
  auto zh = site.get("/admin/");
  ASSERT_TRUE(zh);
  EXPECT_NE(zh->body.find("<html lang=\"zh-CN\">"), std::string::npos);
  EXPECT_NE(zh->body.find("登录"), std::string::npos);
}

TEST(ConsoleLogin, AFailedLoginSaysWhyAndKeepsWhereItWasGoing) {
  ConsoleSite site;
  auto wrong = site.post(
      "/admin/login",
      {{"UserName", "admin"}, {"UserPassword", "guess"}, {"return", "/admin/news/NewsRef.asp"}});
  ASSERT_TRUE(wrong);
  // A failed login answers with the form itself under 401, not with a redirect, so the message and
  // the return field can be read from the same body.
  EXPECT_EQ(wrong->status, 401);
  EXPECT_NE(wrong->body.find("The user name or the password is wrong."), std::string::npos);
  EXPECT_EQ(field_value(wrong->body, "return"), "/admin/news/NewsRef.asp");
  EXPECT_FALSE(wrong->has_header("Set-Cookie"));
}

TEST(ConsoleLogin, AStaleSessionCountsAsNone) {
  ConsoleSite site;
  site.log_in();
  auto home = site.get("/admin/base/menu.asp");
  ASSERT_TRUE(home);
  EXPECT_EQ(home->status, 200);
  // The cookie stays as it is and only the stored password changes. That alone must end the
  // session, and the page then redirects as it does for a visitor without one.
  app::set_user(site.paths().root, "admin", {.password = "a new password"});
  auto stale = site.get("/admin/base/menu.asp");
  ASSERT_TRUE(stale);
  EXPECT_EQ(stale->status, 302);
}

TEST(ConsoleLogin, ConsolePostsFromAnotherSiteAreRefused) {
  ConsoleSite site;
  // With a valid session in place, the 403 below can only come from the foreign header, not from a
  // missing login.
  site.log_in();
  // Each set holds one header alone, so any one of the three must be enough for a refusal. A check
  // that needed two of them to agree would fail.
  const httplib::Headers foreign[] = {
      {{"Origin", "http://evil.example"}},
      {{"Referer", "http://evil.example/page.htm"}},
      {{"Sec-Fetch-Site", "cross-site"}},
  };
  for (const char* path : {"/admin/news/NewsPreview.asp", "/admin/news/NewsUpload.asp",
                           "/admin/base/menu.asp", "/admin/news/NewsSave.asp"}) {
    for (const auto& headers : foreign) {
      auto res = site.post(path, {{"Title", "x"}, {"CategoryID", "1"}}, headers);
      ASSERT_TRUE(res) << path;
      EXPECT_EQ(res->status, 403) << path << " " << headers.begin()->first;
    }
  }
}

}  // namespace
}  // namespace orvo::testing
