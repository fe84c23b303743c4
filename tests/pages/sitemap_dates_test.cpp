// The sitemap's dates on real files: taken from the sitemap before where the
// folder has not changed since it was made, from the file everywhere else.
#include "pages/sitemap_dates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "support/site_fixture.h"

namespace orvo::pages {
namespace {

namespace fs = std::filesystem;
using orvo::testing::TempDir;

// 2020-01-01 12:00 local time, as a file time.
fs::file_time_type new_year() {
  std::tm t{};
  t.tm_year = 120;
  t.tm_mday = 1;
  t.tm_hour = 12;
  t.tm_isdst = -1;
  return std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(std::mktime(&t)));
}

// A sitemap made at `when` that lists `address` with a date no file has.
fs::path previous(const fs::path& dir, const std::string& address, fs::file_time_type when) {
  const fs::path file = dir / "sitemap.xml";
  std::ofstream(file) << "<?xml version=\"1.0\"?>\n<urlset><url><loc>" << address
                      << "</loc><lastmod>1999-09-09</lastmod></url></urlset>";
  fs::last_write_time(file, when);
  return file;
}

TEST(SitemapDates, AnUnchangedFolderKeepsTheDatesOfTheSitemapBefore) {
  TempDir dir;
  const fs::path folder = dir.path() / "news", page = folder / "a.htm";
  fs::create_directories(folder);
  std::ofstream(page) << "page";
  fs::last_write_time(page, new_year());
  fs::last_write_time(folder, new_year());
  const fs::path before = previous(dir.path(), "http://x/news/a.htm",
                                   SitemapDates(dir.path() / "none.xml").looked_at());

  SitemapDates dates(before);
  EXPECT_EQ(dates.date(page, "http://x/news/a.htm"), "1999-09-09");
  EXPECT_EQ(dates.date(folder / "b.htm", "http://x/news/b.htm"), std::nullopt)
      << "a page the sitemap before did not list is looked for";
  EXPECT_EQ(SitemapDates(dir.path() / "none.xml").date(page, "http://x/news/a.htm"), "2020-01-01")
      << "without a sitemap before, every file is looked at";

  // A page replaced as the file store replaces it: written aside, renamed in.
  std::ofstream(folder / ".a.htm.tmp1") << "new page";
  fs::rename(folder / ".a.htm.tmp1", page);
  fs::last_write_time(page, new_year());
  EXPECT_EQ(SitemapDates(before).date(page, "http://x/news/a.htm"), "2020-01-01")
      << "a changed folder has its files looked at";
}

}  // namespace
}  // namespace orvo::pages
