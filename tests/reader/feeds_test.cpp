// The feeds and the sitemap as the index actions of the administration page
// write them, read back over HTTP and checked against the rules of RSS 2.0
// and of sitemaps.
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <pugixml.hpp>
#include <set>

#include "reader/reader_site.h"

namespace orvo::testing {
namespace {

// RFC 822 (four-digit year), as RSS 2.0 asks of its dates.
bool rfc822(const std::string& date) {
  // The two literals join into one pattern, split inside the list of months. It checks form only:
  // the day needs two digits and the zone must be numeric, so "GMT" fails.
  return RE2::FullMatch(date,
                        R"((Mon|Tue|Wed|Thu|Fri|Sat|Sun), \d\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug)"
                        R"(|Sep|Oct|Nov|Dec) \d{4} \d\d:\d\d:\d\d [+-]\d{4})");
}

// Checks the elements RSS 2.0 requires; returns the items' titles.
std::set<std::string> feed_titles(const std::string& xml) {
  // A missing element gives an empty pugixml node whose values read as empty text, so a broken
  // feed fails the checks below without stopping the test. They are EXPECT checks because ASSERT
  // can't be used in a function that returns a value.
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_string(xml.c_str())) << xml;
  const pugi::xml_node rss = doc.child("rss");
  EXPECT_STREQ(rss.attribute("version").value(), "2.0");
  const pugi::xml_node channel = rss.child("channel");
  for (const char* required : {"title", "link", "description"})
    EXPECT_FALSE(std::string(channel.child_value(required)).empty()) << required;
  EXPECT_TRUE(rfc822(channel.child_value("lastBuildDate"))) << channel.child_value("lastBuildDate");
  std::set<std::string> titles;
  for (const pugi::xml_node item : channel.children("item")) {
    EXPECT_FALSE(std::string(item.child_value("title")).empty());
    EXPECT_TRUE(RE2::FullMatch(item.child_value("link"), R"(http://[^ ]+\.htm)"))
        << item.child_value("link");
    // The guid has to repeat the link exactly.
    EXPECT_EQ(std::string(item.child_value("guid")), item.child_value("link"));
    EXPECT_TRUE(rfc822(item.child_value("pubDate"))) << item.child_value("pubDate");
    // Equal titles are held once, so the sizes callers compare count different titles.
    titles.insert(item.child_value("title"));
  }
  EXPECT_LE(titles.size(), 20u);
  return titles;
}

TEST(Feeds, TheIndexActionsWriteFeedsOfTheApprovedArticlesOnly) {
  ReaderSite site;
  site.add_article("2,3", "Unapproved transfer rumour", "<p>x</p>", "2026-12-19 08:00:00", false);
  // The title holds characters that XML must escape. The parser turns them back, so the test can
  // look for the title just as it was stored.
  site.add_article("2,3", "Goalkeeper & <co> renew", "<p>x</p>", "2026-12-19 09:00:00", true);
  // The feeds are files written by these actions, so both run after the rows are stored and before
  // a feed is read.
  ASSERT_EQ(site.run_engine({{"result", "upindex"}, {"CategoryID", "1"}})->status, 200);
  ASSERT_EQ(site.run_engine({{"result", "upcategory"}, {"CategoryID", "2"}})->status, 200);

  const std::set<std::string> all = feed_titles(site.get("/rss.xml")->body);
  // Twelve articles of the demo site and the approved one added above; the unapproved one would
  // make 14.
  EXPECT_EQ(all.size(), 13u);
  EXPECT_TRUE(all.contains("Goalkeeper & <co> renew"));
  EXPECT_FALSE(all.contains("Unapproved transfer rumour"));
  // A category's feed holds its sub-categories' articles too.
  const std::set<std::string> sports = feed_titles(site.get("/sports/rss.xml")->body);
  EXPECT_TRUE(sports.contains("Ski season opens early"));
  // This article is stored with the chain 2,3, and the feed of category 2 must hold it as well.
  EXPECT_TRUE(sports.contains("Goalkeeper & <co> renew"));
  EXPECT_FALSE(sports.contains("Unapproved transfer rumour"));
  EXPECT_FALSE(sports.contains("Heavy snow closes mountain passes"));
}

TEST(Feeds, TheSitemapListsTheIndexPagesAndTheApprovedArticlesThatExist) {
  ReaderSite site;
  // add_article stores only the row. The article is approved but has no page on disk, which is the
  // one reason to leave it out.
  site.add_article("1", "Never written", "<p>x</p>", "2026-12-19 08:00:00", true);
  ASSERT_EQ(site.run_engine({{"result", "upindex"}, {"CategoryID", "1"}})->status, 200);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(site.get("/sitemap.xml")->body.c_str()));
  const pugi::xml_node set = doc.child("urlset");
  EXPECT_STREQ(set.attribute("xmlns").value(), "http://www.sitemaps.org/schemas/sitemap/0.9");
  std::set<std::string> paths;
  for (const pugi::xml_node url : set.children("url")) {
    EXPECT_TRUE(RE2::FullMatch(url.child_value("lastmod"), R"(\d{4}-\d\d-\d\d)"));
    // Only the path is kept, so the address can be requested again from the test's own host.
    paths.insert(path_of(url.child_value("loc")));
  }
  EXPECT_TRUE(paths.contains("/index.htm"));
  EXPECT_TRUE(paths.contains("/sports/football/Index.htm"));
  EXPECT_TRUE(paths.contains(ReaderSite::kLibraryPage));
  // One site index, three category indexes and twelve article pages make 16; the article without a
  // page would make 17.
  EXPECT_EQ(paths.size(), 1u + 3u + 12u) << "an article whose page is not written is left out";
  for (const std::string& path : paths) EXPECT_EQ(site.get(path)->status, 200) << path;
}

// The paths of the sitemap's addresses.
std::set<std::string> sitemap_paths(const ReaderSite& site) {
  // If the sitemap can't be parsed, the check fails and the set stays empty, so tests for a
  // missing path should also look for one that must be there.
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_string(site.get("/sitemap.xml")->body.c_str()));
  std::set<std::string> paths;
  for (const pugi::xml_node url : doc.child("urlset").children("url"))
    paths.insert(path_of(url.child_value("loc")));
  return paths;
}

TEST(Feeds, TheSitemapFollowsAddDeleteAndUpcategoryWithApprovedArticlesOnly) {
  ReaderSite site;
  // Adds the article through the administration page, unlike add_article, so that its page is
  // written too. Returns the NewsID and the path of the page.
  const auto add = [&](const std::string& title, const char* auditing) {
    const auto res = site.run_engine({{"result", "ADD"},
                                      {"CategoryID", "1"},
                                      {"CategoryName", "News"},
                                      {"Title", title},
                                      {"Content", "<p>Body.</p>"},
                                      {"Auditing", auditing}});
    EXPECT_NE(res->body.find("The article has been added."), std::string::npos) << res->body;
    // The id and path are read back from the row by title, so each call needs a title that no
    // other article has.
    store::Cursor row =
        site.db().query("SELECT NewsID, DatePath, FileName FROM News WHERE Title = ?", {title});
    return std::pair{std::to_string(row.field(0).integer()),
                     "/news/" + row.field(1).text() + "/" + row.field(2).text() + ".htm"};
  };
  // The two calls differ in approval: -1 publishes the article, 0 keeps it as a draft.
  const auto [published_id, published] = add("Harbour ferry runs again", "-1");
  const auto [draft_id, draft] = add("Draft of the ferry timetable", "0");
  ASSERT_EQ(site.run_engine({{"result", "upcategory"}, {"CategoryID", "1"}})->status, 200);
  std::set<std::string> paths = sitemap_paths(site);
  EXPECT_TRUE(paths.contains(published));
  EXPECT_FALSE(paths.contains(draft)) << "an article not approved is not listed";
  EXPECT_TRUE(paths.contains(ReaderSite::kLibraryPage));

  // No index action follows the deletion, so the sitemap read next must already have been brought
  // up to date by the deletion itself.
  const auto gone = site.run_engine(
      {{"result", "exe"}, {"exe", "del"}, {"CategoryID", "1"}, {"DelID", published_id}});
  ASSERT_EQ(gone->status, 200);
  paths = sitemap_paths(site);
  EXPECT_FALSE(paths.contains(published)) << "a deleted article is not listed";
  EXPECT_TRUE(paths.contains(ReaderSite::kLibraryPage));
  EXPECT_TRUE(paths.contains("/news/Index.htm"));
  // Asking for each listed page shows that the deletion left no dead address in the sitemap.
  for (const std::string& path : paths) EXPECT_EQ(site.get(path)->status, 200) << path;
}

}  // namespace
}  // namespace orvo::testing
