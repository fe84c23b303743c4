// The site's feeds and sitemap, written beside the index pages they belong
// to, whenever those are written:
//
//   rss.xml in the site root       RSS 2.0, the 20 newest approved articles
//   rss.xml in a category's folder the same for the category and its sub-categories
//   sitemap.xml in the site root   the site index, every category index page
//                                  and every approved article's first page, each
//                                  with the date of its file (at most 50,000 addresses;
//                                  the dates of unchanged folders are taken from the
//                                  sitemap before, see pages/sitemap_dates.h)
//   robots.txt in the site root    naming the sitemap, with it (pages/robots_file.h)
//
// Only approved articles appear, and only pages whose file exists and
// whose names are plain. Files are replaced whole (the file store writes
// them atomically). Failures are reported as every page writer reports them.
//
// A server with a sitemap writer (pages/sitemap_writer.h) takes the sitemap
// off its requests: `write_sitemap` then only marks it stale.
#pragma once

#include <string>

#include "publish/desk.h"

namespace orvo::pages {

inline constexpr long kFeedItems = 20;
inline constexpr long kMostSitemapAddresses = 50000;

void write_site_feed(publish::Desk& desk);
// `chain`: the category's chain ("2,3").
void write_category_feed(publish::Desk& desk, const std::string& chain);
// Marks the sitemap stale for the context's sitemap writer, or writes it
// now when there is none.
void write_sitemap(publish::Desk& desk);
// Writes the sitemap now, its addresses below `root_url`.
void write_sitemap_now(publish::Desk& desk, const std::string& root_url);

}  // namespace orvo::pages
