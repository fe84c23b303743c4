// The sitemap as a server with a sitemap writer keeps it: the requests that
// change what it lists only mark it, and it follows them a moment later over
// HTTP, once for a burst of them, and at the latest when the server stops.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "reader/reader_site.h"

namespace orvo::testing {
namespace {

using namespace std::chrono_literals;
using Paths = std::set<std::string>;

Paths paths_of_sitemap(const std::string& xml) {
  pugi::xml_document doc;
  Paths paths;
  if (!doc.load_string(xml.c_str())) return paths;
  for (const pugi::xml_node url : doc.child("urlset").children("url"))
    paths.insert(path_of(url.child_value("loc")));
  return paths;
}

// Reads /sitemap.xml until `wanted` holds of its paths, for at most 20 seconds.
template <class Wanted>
bool sitemap_soon(const ReaderSite& site, Wanted wanted) {
  const auto end = std::chrono::steady_clock::now() + 20s;
  for (;;) {
    const auto res = site.get("/sitemap.xml");
    if (res && res->status == 200 && wanted(paths_of_sitemap(res->body))) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
}

// Adds an approved article to "News" (chain 1); returns its NewsID and page path.
std::pair<std::string, std::string> add(ReaderSite& site, const std::string& title) {
  const auto res = site.run_engine({{"result", "ADD"},
                                    {"CategoryID", "1"},
                                    {"CategoryName", "News"},
                                    {"Title", title},
                                    {"Content", "<p>Body.</p>"},
                                    {"Auditing", "-1"}});
  EXPECT_NE(res->body.find("The article has been added."), std::string::npos) << res->body;
  store::Cursor row =
      site.db().query("SELECT NewsID, DatePath, FileName FROM News WHERE Title = ?", {title});
  return {std::to_string(row.field(0).integer()),
          "/news/" + row.field(1).text() + "/" + row.field(2).text() + ".htm"};
}

void upcategory(ReaderSite& site) {
  ASSERT_EQ(site.run_engine({{"result", "upcategory"}, {"CategoryID", "1"}})->status, 200);
}

TEST(SitemapWriter, TheSitemapFollowsAddUpcategoryAndDeleteSoonAfter) {
  ReaderSite site({}, pages::SitemapPace{});
  const auto [id, page] = add(site, "Harbour ferry runs again");
  upcategory(site);
  EXPECT_TRUE(sitemap_soon(site, [&](const Paths& p) { return p.contains(page); }));

  ASSERT_EQ(site.run_engine({{"result", "exe"}, {"exe", "del"}, {"CategoryID", "1"}, {"DelID", id}})
                ->status,
            200);
  EXPECT_TRUE(sitemap_soon(site, [&](const Paths& p) { return !p.contains(page); }));
  // The rest as a request would have written it.
  const Paths paths = paths_of_sitemap(site.get("/sitemap.xml")->body);
  EXPECT_TRUE(paths.contains("/index.htm"));
  EXPECT_TRUE(paths.contains("/news/Index.htm"));
  EXPECT_TRUE(paths.contains(ReaderSite::kLibraryPage));
  for (const std::string& path : paths) EXPECT_EQ(site.get(path)->status, 200) << path;
}

TEST(SitemapWriter, ABurstOfUpcategoriesMakesFewWrites) {
  const pages::SitemapPace pace{};
  ReaderSite site({}, pace);
  site.log_in();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 20; ++i) upcategory(site);
  site.stop();
  // Until the writer has stopped it may write: once when the first mark has
  // settled, then at most once a pause, and the last when the server stops.
  const auto span = std::chrono::steady_clock::now() - start;
  const auto most = 2 + static_cast<size_t>(span / pace.pause);
  EXPECT_GE(site.sitemap_writes(), 1u);
  EXPECT_LE(site.sitemap_writes(), most) << "the burst and the stop took " << span / 1ms << " ms";
}

TEST(SitemapWriter, AMarkPendingWhenTheServerStopsIsWritten) {
  // A pace so slow that only the stop writes it.
  ReaderSite site({}, pages::SitemapPace{.settle = 1h, .pause = 1h});
  const auto [id, page] = add(site, "Night ferry timetable");
  upcategory(site);
  const auto on_disk = [&] {
    std::ifstream in(site.paths().site_root / "sitemap.xml");
    std::stringstream text;
    text << in.rdbuf();
    return paths_of_sitemap(text.str());
  };
  EXPECT_FALSE(on_disk().contains(page)) << "written by the request itself";
  const auto start = std::chrono::steady_clock::now();
  site.stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s) << "the stop waited for the pace";
  EXPECT_EQ(site.sitemap_writes(), 1u);
  EXPECT_TRUE(on_disk().contains(page));
  EXPECT_TRUE(on_disk().contains(ReaderSite::kLibraryPage));
}

}  // namespace
}  // namespace orvo::testing
