// The console's pages as a browser gets them: accessible, in the site's
// language, escaping what the database holds, and the addresses the
// administration page's buttons lead to all answered.
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <fstream>

#include "console/console_site.h"
#include "store/database.h"

namespace orvo::testing {
namespace {

// Some entries depend on data: NewsID=1 is the article the fixture adds, and CategoryID=2 has to
// be a category the site already holds. Forms and lists appear both empty and filled, as each
// variant may show other fields.
const char* const kPages[] = {
    "/admin/base/menu.asp",
    "/admin/news/NewsAdd.asp?CategoryName=News&CategoryID=1",
    "/admin/news/NewsAdd.asp?NewsID=1",
    "/admin/news/NewsManage.asp",
    "/admin/news/NewsManage.asp?CategoryName=News&CategoryID=1",
    "/admin/news/NewsRef.asp",
    "/admin/base/Events.asp",
    "/admin/base/Config.asp",
    "/admin/Specialty/SpecialtyManage.asp",
    "/admin/base/UserManage.asp",
    "/admin/base/Password.asp",
    "/admin/news/CategoryManage.asp",
    "/admin/news/CategoryManage.asp?CategoryID=2",
};

// The fields of a page that a person cannot tell apart by a label.
std::vector<std::string> unlabelled_fields(const std::string& page) {
  std::vector<std::string> missing;
  // A view into `page` that each match moves past the tag it found, so the loop ends when no field
  // is left.
  re2::StringPiece rest(page);
  std::string tag, attributes;
  // Attributes are read up to the first ">", so a raw ">" inside a value would cut them short.
  static const RE2 kField("(?s)<(input|select|textarea)([^>]*)>");
  while (RE2::FindAndConsume(&rest, kField, &tag, &attributes)) {
    // Declared inside the loop, because a failed match leaves the strings alone and the values of
    // the field before would otherwise count for this one.
    std::string type, id;
    // A select, a textarea or an input without a type leaves this empty and is therefore checked
    // like a text field.
    RE2::PartialMatch(attributes, "\\stype=\"([^\"]*)\"", &type);
    if (type == "hidden" || type == "submit" || type == "button") continue;
    if (attributes.find("aria-label=\"") != std::string::npos) continue;
    // Without an id the field counts as missing at once. With one, the page must hold exactly that
    // label: id="q" needs <label for="q">. A label wrapped around the field, or one with more
    // attributes, does not count.
    if (!RE2::PartialMatch(attributes, "\\sid=\"([^\"]*)\"", &id) ||
        page.find("<label for=\"" + id + "\">") == std::string::npos)
      missing.push_back(tag + attributes);
  }
  return missing;
}

// GoogleTest builds a new fixture for each test, so what one test writes to the database or the
// log does not reach the next.
class ConsolePagesTest : public ::testing::Test {
 protected:
  ConsolePagesTest() {
    // Added first so that it becomes article 1, which several tests ask for by number. Its date
    // lies before those of the articles added later.
    site.add_article("1", "First", "2024-01-01 10:00:00", true);
    site.log_in();
  }
  ConsoleSite site;
};

TEST_F(ConsolePagesTest, EveryPageIsInTheSiteLanguageWithTitleViewportAndLabels) {
  for (const char* path : kPages) {
    auto res = site.get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 200) << path;
    const std::string& page = res->body;
    // rfind with position 0 looks at the start alone, so nothing, not even a blank line, may come
    // before the doctype.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html lang=\"en\">", 0), 0u) << path;
    EXPECT_TRUE(RE2::PartialMatch(page, "<title>[^<]+</title>")) << path;
    EXPECT_NE(page.find("<meta name=\"viewport\" content=\"width=device-width"), std::string::npos)
        << path;
    // Compared with an empty list rather than tested for emptiness, so a failure prints the fields
    // that lack a label.
    EXPECT_EQ(unlabelled_fields(page), std::vector<std::string>{}) << path;
    EXPECT_NE(page.find("href=\"/admin/console/console.css\""), std::string::npos) << path;
    EXPECT_NE(res->get_header_value("Content-Security-Policy").find("script-src 'self'"),
              std::string::npos)
        << path;
    EXPECT_EQ(page.find(" style="), std::string::npos)
        << path;  // the policy allows no inline style
    // Matches only a tag without attributes; script elements with a src are still allowed.
    EXPECT_EQ(page.find("<script>"), std::string::npos) << path;
  }
  auto css = site.get("/admin/console/console.css");
  ASSERT_TRUE(css);
  EXPECT_EQ(css->get_header_value("Content-Type"), "text/css; charset=utf-8");
  auto js = site.get("/admin/console/console.js");
  ASSERT_TRUE(js);
  EXPECT_NE(js->body.find("formdata"), std::string::npos);
  // The templates are in the program, not files a reader could fetch.
  auto raw = site.get("/admin/console/editor.mustache");
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->status, 404);
}

TEST_F(ConsolePagesTest, PagesComeInTheSiteLanguage) {
  // The change comes after the login, so an existing session has to switch language as well.
  store::Database::open(site.paths().db).execute("UPDATE Config SET Language = 'zh-CN'");
  auto home = site.get("/admin/base/menu.asp");
  ASSERT_TRUE(home);
  EXPECT_NE(home->body.find("<html lang=\"zh-CN\">"), std::string::npos);
  EXPECT_NE(home->body.find("管理首页"), std::string::npos);
}

TEST_F(ConsolePagesTest, WhatTheDatabaseHoldsIsShownAsText) {
  // Ends a double-quoted and a single-quoted attribute and then opens an element, so text that is
  // not escaped shows up both in element content and in attribute values.
  const std::string hostile = "<script>alert(1)</script>\"'><img src=x onerror=alert(2)>";
  {
    // Lives in a block of its own, so this handle is gone before add_article writes to the same
    // database.
    store::Database db = store::Database::open(site.paths().db);
    db.execute(
        "INSERT INTO Category (CategoryID, CategoryParent, CategoryPath, CategoryName) "
        "VALUES (7, '0', 'evil', ?)",
        {hostile});
    db.execute("INSERT INTO SpecialtyNews (SpecialtyID, Title) VALUES (1, ?)", {hostile});
  }
  const long long id =
      site.add_article("7", hostile, "2024-01-02 10:00:00", false, hostile, hostile);
  // Two of the addresses bring markup in the query as well: %3Cscript%3E is <script> and
  // %22%3E%3Cb%3E is "><b>. Query text has to be escaped just like stored text.
  const std::string pages[] = {
      "/admin/base/menu.asp",
      "/admin/news/NewsAdd.asp?NewsID=" + std::to_string(id),
      "/admin/news/NewsManage.asp?CategoryID=7&q=%3Cscript%3E&Author=%22%3E%3Cb%3E",
      "/admin/news/NewsRef.asp",
      "/admin/news/NewsAdd.asp?CategoryID=%22%3E%3Cscript%3E&CategoryName=%3Cscript%3E",
  };
  for (const std::string& path : pages) {
    auto res = site.get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 200) << path;
    EXPECT_EQ(res->body.find("<script>"), std::string::npos) << path;
    EXPECT_EQ(res->body.find("<img src=x"), std::string::npos) << path;
    EXPECT_EQ(res->body.find("\"'>"), std::string::npos) << path;
    // Without this check a page that leaves the value out altogether would pass the three above.
    // The escaped form proves that it is shown.
    EXPECT_NE(res->body.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos) << path;
  }
}

TEST_F(ConsolePagesTest, TheHomeShowsTheTreeTheLatestArticlesAndNewErrors) {
  // Makes eleven articles with one and the same date, so the date cannot decide their order. Odd
  // numbers go to category 1 and even ones to "1,2". The flag is set for 3, 6, 9 and 12, so both
  // states occur among the ten listed.
  for (int i = 2; i <= 12; ++i)
    site.add_article(i % 2 ? "1" : "1,2", "Article " + std::to_string(i), "2024-01-02 10:00:00",
                     i % 3 == 0);
  {
    // The block closes the stream, which writes the lines out before the home page is asked for.
    // Appending keeps what the log already holds.
    std::ofstream log(site.paths().events, std::ios::app);
    log << "2024-01-01 10:00:00 OrvoPro-1 one\n2024-01-01 10:00:01 OrvoPro-2 two\n";
  }
  auto home = site.get("/admin/base/menu.asp");
  ASSERT_TRUE(home);
  const std::string& page = home->body;
  for (const char* id : {"category-1", "add-1", "list-1", "refresh-1", "category-2", "add-2",
                         "list-2", "refresh-2", "events-link", "home-add", "home-list", "home-ref",
                         "home-topics", "home-events", "refresh-index"})
    EXPECT_TRUE(has_id(page, id)) << id;
  // The address is encoded twice over: the comma of "1,2" becomes %2C for the URL, and the "&"
  // becomes &amp; for the HTML attribute.
  EXPECT_NE(page.find("href=\"/admin/news/NewsAdd.asp?CategoryName=Sports&amp;CategoryID=1%2C2\""),
            std::string::npos);
  EXPECT_NE(page.find("<td class=\"depth-1\">Sports</td>"), std::string::npos);
  // "Refresh" posts the category refresh of the administration page.
  EXPECT_TRUE(RE2::PartialMatch(
      page,
      "(?s)<form method=\"post\" action=\"/admin/news/NewsSave.asp\" class=\"inline\">\\s*"
      "<input type=\"hidden\" name=\"result\" value=\"upcategory\">\\s*"
      "<input type=\"hidden\" name=\"CategoryID\" value=\"1,2\">"));
  // With 12 articles in total the latest ten are 3 to 12, so 2 is the first to drop out.
  for (int i = 3; i <= 12; ++i) EXPECT_TRUE(has_id(page, "latest-" + std::to_string(i))) << i;
  EXPECT_FALSE(has_id(page, "latest-2"));  // only the latest ten
  EXPECT_NE(page.find("<td class=\"approved\">Approved</td>"), std::string::npos);
  EXPECT_NE(page.find("<td class=\"pending\">Not approved</td>"), std::string::npos);
  EXPECT_NE(page.find("2 new error lines"), std::string::npos);

  auto events = site.get("/admin/base/Events.asp");
  ASSERT_TRUE(events);
  EXPECT_NE(events->body.find("<code>2024-01-01 10:00:01 OrvoPro-2 two</code>"), std::string::npos);
  // Asked for after the Events page has shown the lines, when the home page must no longer count
  // them as new.
  auto again = site.get("/admin/base/menu.asp");
  ASSERT_TRUE(again);
  EXPECT_NE(again->body.find("0 new error lines"), std::string::npos);
}

// The addresses in a result page's buttons and links, as the browser
// resolves them against /admin/news/NewsSave.asp.
std::vector<std::string> follow_up_addresses(const std::string& page) {
  std::vector<std::string> found;
  re2::StringPiece rest(page);
  std::string address;
  // Takes the address from both forms a button can have, window.location='...' and menugo('...').
  static const RE2 kAddress("(?:window\\.location='|menugo\\(')([^']*)'");
  while (RE2::FindAndConsume(&rest, kAddress, &address)) {
    // "../base/menu.asp" turns into "/admin/base/menu.asp", while "NewsAdd.asp?x" stays in the
    // folder and turns into "/admin/news/NewsAdd.asp?x".
    if (address.rfind("../", 0) == 0)
      found.push_back("/admin/" + address.substr(3));
    else
      found.push_back("/admin/news/" + address);
  }
  return found;
}

TEST_F(ConsolePagesTest, EveryFollowUpButtonLeadsToARealPage) {
  // Topic 1 has to exist before the "Specialty" actions below name it.
  store::Database::open(site.paths().db)
      .execute("INSERT INTO SpecialtyCategory (SpecialtyID, SpecialtyPath) VALUES (1, 'topics')");
  // One request for each kind of action, since each result page has its own buttons.
  const std::vector<httplib::Params> actions = {
      {{"result", "ADD"},
       {"CategoryID", "1,2"},
       {"CategoryName", "Sports"},
       {"Title", "T"},
       {"Content", "<p>b</p>"}},
      {{"result", "upindex"}, {"CategoryID", "1"}, {"CategoryName", "News"}},
      {{"result", "exe"}, {"exe", "auditing"}, {"DelID", "1"}, {"CategoryID", "1"}},
      {{"result", "Specialty"}, {"action", "rewrite"}, {"SpecialtyID", "1"}},
      {{"result", "Ref"}, {"CategoryID", "1"}, {"reType", "2"}},
  };
  // A set, because several result pages offer the same address and one visit to each is enough.
  std::set<std::string> seen;
  for (const auto& fields : actions) {
    auto res = site.post("/admin/news/NewsSave.asp", fields);
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << fields.begin()->second;
    for (const std::string& address : follow_up_addresses(res->body)) seen.insert(address);
  }
  // The topic list the topic branch sends the browser to.
  auto redirect =
      site.post("/admin/news/NewsSave.asp", {{"result", "Specialty"}, {"SpecialtyID", "1"}});
  ASSERT_TRUE(redirect);
  EXPECT_EQ(redirect->status, 302);
  // Drops the leading "../" of the Location, which is relative to /admin/news/.
  seen.insert("/admin/" + redirect->get_header_value("Location").substr(3));
  seen.insert("/admin/base/menu.asp");  // the engine's start page and its default OK button
  // `menugo` goes where the button says, no longer to a static copy of the menu.
  const std::string script = read_file(site.paths().admin / "inc" / "orvo_en.js");
  EXPECT_NE(script.find("function menugo(url) {\n  window.location = url;"), std::string::npos);

  // Guards the loop below: if the pattern stopped finding addresses, that loop would have next to
  // nothing to visit and would still pass.
  for (const char* page :
       {"/admin/news/NewsAdd.asp?", "/admin/news/NewsManage.asp?",
        "/admin/news/NewsSave.asp?result=upindex&", "/admin/news/NewsSave.asp?result=upcategory&",
        "/admin/news/NewsSave.asp?result=upparent&", "/admin/Specialty/SpecialtyManage.asp?"}) {
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const std::string& s) {
      return s.rfind(page, 0) == 0;
    })) << page;
  }
  // The addresses are requested as collected, including those of NewsSave.asp that act when
  // followed.
  for (const std::string& address : seen) {
    auto res = site.get(address);
    ASSERT_TRUE(res) << address;
    EXPECT_EQ(res->status, 200) << address;
  }
}

}  // namespace
}  // namespace orvo::testing
