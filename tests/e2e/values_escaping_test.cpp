// Request values echoed into the result page are escaped for where they land,
// over the real HTTP host: crafted values run no script and break out of no
// attribute, ordinary ones show exactly as typed.
#include <gtest/gtest.h>

#include <vector>

#include "e2e/http_fixture.h"
#include "store/database.h"

namespace orvo::testing {
namespace {

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// What a browser sends for an address found in a page: spaces, non-ASCII bytes and
// the few other characters a request line cannot carry percent-encoded, nothing else.
std::string as_browser_sends(const std::string& address) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : address) {
    const auto b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b >= 0x7F || c == '"' || c == '<' || c == '>' || c == '`')
      out += std::string("%") + kHex[b >> 4] + kHex[b & 0xF];
    else
      out += c;
  }
  return out;
}

// One header of a response as it came over the wire; the library's client decodes
// Location, so it cannot show whether the server encoded it.
std::string raw_header(const HttpFixture& site, const std::string& target,
                       const std::string& cookie, const std::string& name) {
  const std::string response =
      site.raw_get(target, "Cookie: " + cookie + "\r\nSec-Fetch-Site: same-origin\r\n");
  const std::string key = "\r\n" + name + ": ";
  const size_t at = response.find(key);
  if (at == std::string::npos || at > response.find("\r\n\r\n")) return "none";
  const size_t start = at + key.size();
  return response.substr(start, response.find("\r\n", start) - start);
}

// The value of every onclick attribute of the page, and whether each closed where its tag does.
std::vector<std::string> onclicks(const std::string& page, bool& all_closed) {
  std::vector<std::string> found;
  all_closed = true;
  constexpr std::string_view key = "onclick=\"";
  for (size_t at = page.find(key); at != std::string::npos; at = page.find(key, at + 1)) {
    const size_t start = at + key.size();
    const size_t end = page.find('"', start);
    found.push_back(page.substr(start, end - start));
    all_closed = all_closed && page.compare(end, 2, "\">") == 0;
  }
  return found;
}

class ValuesEscapingTest : public ::testing::Test {
 protected:
  ValuesEscapingTest() : db(store::Database::open(site.paths().db)) {
    db.execute(
        "INSERT INTO Category (CategoryID, CategoryParent, CategoryPath, CategoryName, FileExt, "
        "PageSize, NewsTemplet, UpParentCategory) VALUES "
        "(3, '0', 'news', 'News', 'htm', 3, '<h1>[qx:title]</h1>', ''), "
        "(17, '3', 'sports', 'Sports', 'htm', 3, '<h2>[qx:title]</h2>[qx:content]', '3')");
    db.execute(
        "INSERT INTO SpecialtyCategory (SpecialtyID, SpecialtyPath, FileExt) VALUES (1, "
        "'special', 'htm')");
    cookie = site.log_in();
  }

  httplib::Result get(const std::string& target) {
    return site.client().Get(target.c_str(),
                             {{"Cookie", cookie}, {"Sec-Fetch-Site", "same-origin"}});
  }
  std::string page(const std::string& query) {
    auto res = get("/admin/news/NewsSave.asp?" + query);
    return res ? res->body : "no answer";
  }
  static std::string q(const std::string& value) {
    return httplib::detail::encode_query_param(value);
  }
  std::string upindex(const std::string& name) {
    return page("result=upindex&CategoryPath=sports&CategoryName=" + q(name) +
                "&CategoryID=3,17&UpParentCategoryID=3");
  }

  HttpFixture site;
  store::Database db;
  std::string cookie;
};

TEST_F(ValuesEscapingTest, ACraftedCategoryNameStaysInsideTheButtons) {
  const struct {
    std::string name, in_page;
  } cases[] = {
      {"\"><img src=x onerror=alert(1)>", "%22%3E%3Cimg src%3Dx onerror%3Dalert(1)%3E"},
      {"x';alert(1);'", "x%27;alert(1);%27"},
      {"\\';alert(1)//", "%5C%27;alert(1)//"},
      {"a&result=exe&exe=del&DelID=1", "a%26result%3Dexe%26exe%3Ddel%26DelID%3D1"},
      {"体育 新闻, 国内", "体育 新闻, 国内"},  // an ordinary name, exactly as typed
  };
  for (const auto& c : cases) {
    const std::string body = upindex(c.name);
    const std::string query =
        "CategoryPath=sports&CategoryName=" + c.in_page + "&CategoryID=3,17&UpParentCategoryID=3";
    ASSERT_TRUE(has(body, "The site index page has been refreshed.")) << body;
    EXPECT_FALSE(has(body, "<img")) << body;
    bool closed = false;
    const std::vector<std::string> scripts = onclicks(body, closed);
    EXPECT_TRUE(closed) << body;
    ASSERT_EQ(scripts.size(), 4u) << body;
    // The session's token follows the query, for browsers that do not say where a GET comes from.
    const std::string refresh =
        "window.location='NewsSave.asp?result=upindex&" + query + "&ActionToken=";
    EXPECT_EQ(scripts[0].substr(0, refresh.size()), refresh);
    EXPECT_EQ(scripts[3], "Movego(); window.location='NewsManage.asp?CategoryName=" + c.in_page +
                              "&CategoryID=3,17'");

    // Following the button brings the same name back: the page shows the same buttons.
    const std::string target = scripts[0].substr(17, scripts[0].size() - 18);
    auto next = get("/admin/news/" + as_browser_sends(target));
    ASSERT_TRUE(next);
    bool next_closed = false;
    EXPECT_EQ(onclicks(next->body, next_closed), scripts) << c.name;
  }
}

TEST_F(ValuesEscapingTest, TheHeadlineLinkEscapesItsAddressAndTitle) {
  const struct {
    std::string url, title;
    std::string link;
  } cases[] = {
      {"http://other.example/story?id=1", "Elsewhere, 今天",
       "<a href='http://other.example/story?id=1' target=_blank>Elsewhere, 今天</a>"},
      {"x' onmouseover='alert(1)", "<script>alert(1)</script>",
       "<a href='x&#39; onmouseover=&#39;alert(1)' target=_blank>"
       "&lt;script&gt;alert(1)&lt;/script&gt;</a>"},
      {"javascript:alert(document.cookie)", "Tom & \"Jerry\"",
       "<a href='#' target=_blank>Tom &amp; &quot;Jerry&quot;</a>"},
  };
  for (const auto& c : cases) {
    auto res = site.client().Post("/admin/news/NewsSave.asp", {{"Cookie", cookie}},
                                  httplib::Params{{"result", "ADD"},
                                                  {"CategoryID", "3,17"},
                                                  {"CategoryName", "Sports"},
                                                  {"Title", c.title},
                                                  {"Content", ""},
                                                  {"TitleNews", "True"},
                                                  {"ObjUrl", c.url}});
    ASSERT_TRUE(res);
    EXPECT_TRUE(has(res->body, "<font color=red>Headline: </font>" + c.link + "<br>")) << res->body;
    EXPECT_FALSE(has(res->body, "<script>alert")) << res->body;
  }
}

TEST_F(ValuesEscapingTest, TheTopicListAddressIsEncoded) {
  const struct {
    std::string id, location;
  } cases[] = {
      {"1", "1"},
      {"1&action=del", "1%26action%3Ddel"},
      {"1\r\nSet-Cookie: orvo_session=x", "1%0D%0ASet-Cookie%3A%20orvo_session%3Dx"},
      {"体育 1", "%E4%BD%93%E8%82%B2%201"},
  };
  for (const auto& c : cases) {
    const std::string target = "/admin/news/NewsSave.asp?result=Specialty&SpecialtyID=" + q(c.id);
    EXPECT_EQ(raw_header(site, target, cookie, "Location"),
              "../Specialty/SpecialtyManage.asp?SpecialtyID=" + c.location)
        << c.id;
    auto res = get(target);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 302);
    EXPECT_EQ(res->get_header_value("Set-Cookie"), "") << c.id;
  }
  // The return button of a topic action carries the value inside its onclick.
  const std::string body =
      page("result=Specialty&action=del&SpecialtyID=" + q("1'\"><img src=x onerror=alert(1)>"));
  EXPECT_TRUE(has(body,
                  "SpecialtyManage.asp?SpecialtyID=1%27%22%3E%3Cimg src%3Dx "
                  "onerror%3Dalert(1)%3E'\">"))
      << body;
  EXPECT_FALSE(has(body, "<img")) << body;
}

TEST_F(ValuesEscapingTest, AnErrorLineShowsTheValueItQuotesAsText) {
  const std::string body =
      page("result=Ref&CategoryID=17&reType=1&sTime=" + q("<img src=x onerror=alert(1)>") +
           "&eTime=2005-1-1");
  EXPECT_TRUE(has(body,
                  " Error Type mismatch: the period &lt;img src=x onerror=alert(1)&gt; - "
                  "2005-1-1 LINE"))
      << body;
  EXPECT_FALSE(has(body, "<img src=x")) << body;
}

}  // namespace
}  // namespace orvo::testing
