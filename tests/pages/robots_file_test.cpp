/*
 * Checks when the engine may write robots.txt: if it is missing or is the engine's own, but not if
 * the owner put one there. write_robots is tried directly on each kind of earlier file, then
 * through write_sitemap_now, which keeps the file in step with the site's address.
 */
#include "pages/robots_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "pages/feeds.h"
#include "pages/page_fixture.h"

namespace orvo::pages {
namespace {

using orvo::testing::PageSite;
using orvo::testing::read_file;

void write(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

TEST(RobotsFile, WrittenWhenMissingOrTheEnginesAndKeptWhenTheOwners) {
  const std::string owners = "User-agent: *\nDisallow: /private/\n";
  const struct {
    const char* name;
    // No value means no file, which differs from an empty one: an empty robots.txt counts as the
    // owner's and is kept.
    std::optional<std::string> before;
    bool written;
  } cases[] = {
      {"missing", std::nullopt, true},
      {"the engine's, of an older address", robots_text("http://old.example/"), true},
      {"the owner's", owners, false},
      {"the owner's, empty", "", false},
  };
  for (const auto& c : cases) {
    PageSite site;
    const auto file = site.root() / "robots.txt";
    if (c.before) write(file, *c.before);
    store::FileStore files;
    EXPECT_EQ(write_robots(files, site.root(), "http://news.example/"), c.written) << c.name;
    EXPECT_EQ(read_file(file), c.written ? robots_text("http://news.example/") : *c.before)
        << c.name;
  }
  EXPECT_EQ(robots_text("http://news.example/"),
            std::string(kRobotsMark) +
                "; replace this file to keep your own.\nUser-agent: *\nDisallow: /admin/\n"
                "Sitemap: http://news.example/sitemap.xml\n");
}

TEST(RobotsFile, TheSitemapWriterKeepsItAtTheSitesAddress) {
  PageSite site;
  auto page = site.page();
  write_sitemap_now(page.desk(), "http://one.example/");
  EXPECT_EQ(read_file(site.root() / "robots.txt"), robots_text("http://one.example/"));
  write_sitemap_now(page.desk(), "http://two.example/");
  EXPECT_EQ(read_file(site.root() / "robots.txt"), robots_text("http://two.example/"));
  // The owner's file takes the place of the engine's between two runs; the third address must not
  // appear in it, and keeping it is no error.
  write(site.root() / "robots.txt", "User-agent: *\n");
  write_sitemap_now(page.desk(), "http://three.example/");
  EXPECT_EQ(read_file(site.root() / "robots.txt"), "User-agent: *\n");
  EXPECT_EQ(page.errors(), "");
}

}  // namespace
}  // namespace orvo::pages
