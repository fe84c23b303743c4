// The demo site of `orvopro init --demo`, as a newcomer meets it: its pages
// carry the address it was made for, link where they name addresses, and its
// lists show the placements their headings name.
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/demo_fixture.h"

namespace orvo::app {
namespace {

namespace fs = std::filesystem;
using orvo::testing::read_file;

constexpr const char* kAddress = "127.0.0.1:9123";

// The text of the list under the heading `heading`, up to the end of that list.
std::string list_under(const std::string& page, const std::string& heading) {
  const size_t from = page.find(heading);
  if (from == std::string::npos) return "";
  return page.substr(from, page.find("</ul>", from) - from);
}

// `page` without its JSON-LD, whose addresses are data for readers' tools.
std::string without_json_ld(std::string page) {
  const std::string open = "<script type=\"application/ld+json\">";
  for (size_t at; (at = page.find(open)) != std::string::npos;)
    page.erase(at, page.find("</script>", at) + 9 - at);
  return page;
}

// An address that a page names outside a link, a form, a script source or a
// meta tag's value is a tag put where a text belongs.
TEST(DemoSite, EveryAddressInItsPagesIsALinkTarget) {
  const orvo::testing::DemoInstance demo(kAddress);
  static const RE2 kAddressInAttribute(R"((href|action|src|content)=["']$)");
  for (const fs::path& file : demo.pages()) {
    const std::string text = without_json_ld(read_file(file));
    for (size_t at = text.find("http://"); at != std::string::npos;
         at = text.find("http://", at + 1)) {
      const std::string before = text.substr(at < 10 ? 0 : at - 10, at < 10 ? at : 10);
      EXPECT_TRUE(RE2::PartialMatch(before, kAddressInAttribute))
          << file << ": " << text.substr(at < 40 ? 0 : at - 40, 80);
    }
  }
  EXPECT_NE(demo.page("news/Index.htm").find("<a href=\"news_1.htm\">"), std::string::npos);
  const std::string sub_page = demo.page("news/news_1.htm");
  EXPECT_NE(sub_page.find("<a href=\"http://127.0.0.1:9123/news/news_1.htm\">Previous"),
            std::string::npos)
      << sub_page;
  EXPECT_NE(sub_page.find("<a href=\"http://127.0.0.1:9123/news/news_1.htm\">Next"),
            std::string::npos)
      << sub_page;
}

TEST(DemoSite, EveryPageIsInStandardsModeInEnglishWithAViewportTheIconAndTheStylesheet) {
  const orvo::testing::DemoInstance demo(kAddress);
  for (const fs::path& file : demo.pages()) {
    const std::string text = read_file(file);
    // At most the page writers' trailer comment before it, which leaves
    // standards mode as it is.
    const size_t doctype = text.find("<!DOCTYPE html>\n<html lang=\"en\">");
    ASSERT_NE(doctype, std::string::npos) << file;
    EXPECT_TRUE(RE2::FullMatch(text.substr(0, doctype), R"((<!--[^>]*-->\s*)?)")) << file;
    EXPECT_NE(text.find("<link rel=\"icon\" href=\"/favicon.ico\""), std::string::npos) << file;
    EXPECT_NE(text.find("<meta name=\"viewport\" content=\"width=device-width"), std::string::npos)
        << file;
    EXPECT_NE(text.find("<link href=\"/site.css\" rel=\"stylesheet\">"), std::string::npos) << file;
    EXPECT_EQ(text.find("placement"), std::string::npos) << file;  // no note for developers
  }
  EXPECT_TRUE(fs::is_regular_file(demo.root() / "public" / "site.css"));
  const std::string icon = demo.page("favicon.ico");
  EXPECT_EQ(icon.substr(0, 4), std::string("\0\0\1\0", 4));
  EXPECT_EQ(icon.size(), 6 + 16 + 40 + 32 * 32 * 4 + 32 * 4u);
  EXPECT_TRUE(fs::is_regular_file(demo.root() / "public" / "news" / "20261201" /
                                  "qx-091500-1.htm"));  // a review page is among them
}

TEST(DemoSite, TheArticleBreadcrumbEndsWithOneSeparatorBeforeArticle) {
  const orvo::testing::DemoInstance demo(kAddress);
  const std::string article = demo.page("sports/football/20261214/163000.htm");
  EXPECT_NE(article.find(">Home</a> > <a href='http://127.0.0.1:9123/sports/index.htm'>Sports</a>"
                         " > <a href='http://127.0.0.1:9123/sports/football/index.htm'>Football"
                         "</a> > Article</p>"),
            std::string::npos)
      << article;
  EXPECT_EQ(article.find(">  >"), std::string::npos);
  EXPECT_NE(demo.page("sports/football/Index.htm")
                .find("<a href=\"/\">Home</a> > <a href=\"/sports/index.htm\">Sports</a> > "
                      "Football</p>"),
            std::string::npos);
}

TEST(DemoSite, ArticlesCarryTheHeadTagsOfReadersToolsAndRobotsNamesTheSitemap) {
  const orvo::testing::DemoInstance demo(kAddress);
  const std::string article = demo.page("sports/football/20261214/163000.htm");
  for (const std::string part :
       {"<link rel=\"canonical\" href=\"http://127.0.0.1:9123/sports/football/20261214/"
        "163000.htm\">",
        "<meta property=\"og:type\" content=\"article\">", "\"@type\":\"NewsArticle\"",
        "<link rel=\"alternate\" type=\"application/rss+xml\" title=\"Football\" "
        "href=\"http://127.0.0.1:9123/sports/football/rss.xml\">"})
    EXPECT_NE(article.find(part), std::string::npos) << part << "\n" << article;
  EXPECT_EQ(article.find("[qx:"), std::string::npos);
  EXPECT_NE(demo.page("robots.txt").find("Sitemap: http://127.0.0.1:9123/sitemap.xml\n"),
            std::string::npos);
}

TEST(DemoSite, InitWritesTheTopicPage) {
  const orvo::testing::DemoInstance demo(kAddress);
  const std::string topic = demo.page("special/winter.htm");
  EXPECT_NE(topic.find("Heavy snow closes mountain passes"), std::string::npos) << topic;
  EXPECT_NE(topic.find("Ski season opens early"), std::string::npos) << topic;
  EXPECT_EQ(topic.find("Derby ends in a late draw"), std::string::npos) << topic;
  EXPECT_NE(demo.page("index.htm").find("href=\"/special/winter.htm\""), std::string::npos);
}

// Market hall has placement 2 only, the goalkeeper 3 only, the derby 1, 2 and
// 3. The front page's headlines are the six newest of placement 1.
TEST(DemoSite, EachListShowsThePlacementItsHeadingNames) {
  const orvo::testing::DemoInstance demo(kAddress);
  struct Case {
    const char* page;
    const char* heading;
    const char* listed;
    const char* not_listed;
  } cases[] = {
      {"index.htm", "id=\"headlines\"", "Derby ends in a late draw",
       "Market hall reopens after repairs"},
      {"index.htm", "id=\"headlines\"", "Stadium roof to be finished by spring",
       "Club signs a young goalkeeper"},
      {"news/Index.htm", "id=\"latest\"", "Market hall reopens after repairs",
       "Derby ends in a late draw"},
      {"sports/Index.htm", "id=\"latest\"", "Derby ends in a late draw",
       "Club signs a young goalkeeper"},
      {"sports/football/Index.htm", "id=\"latest\"", "Club signs a young goalkeeper",
       "Ski season opens early"},
  };
  for (const Case& c : cases) {
    const std::string list = list_under(demo.page(c.page), c.heading);
    ASSERT_FALSE(list.empty()) << c.page << ": no " << c.heading;
    EXPECT_NE(list.find(c.listed), std::string::npos) << c.page << ": " << list;
    EXPECT_EQ(list.find(c.not_listed), std::string::npos) << c.page << ": " << list;
  }
}

}  // namespace
}  // namespace orvo::app
