// The site's robots.txt, naming the sitemap at the site's current address:
// written with the sitemap, so a change of the site's address reaches it.
//
// A robots.txt the site's owner wrote is never replaced: the file is written
// only when it is missing or begins with the engine's own first line.
#pragma once

#include <filesystem>
#include <string>

#include "store/file_store.h"

namespace orvo::pages {

inline constexpr std::string_view kRobotsMark = "# Written by OrvoPro with the sitemap";

// The engine's robots.txt for a site at `root_url` ("http://HOST/").
std::string robots_text(const std::string& root_url);

// Writes robots.txt in `site_root` unless its owner wrote one; returns
// whether it wrote.
bool write_robots(const store::FileStore& files, const std::filesystem::path& site_root,
                  const std::string& root_url);

}  // namespace orvo::pages
