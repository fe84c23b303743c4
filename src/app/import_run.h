// `orvopro import`: moves a site in from a WXR export file or a plain RSS 2.0
// / Atom feed. Categories go into the category tree, authors become users
// without a password (writers, who cannot log in until given one), posts and
// pages become articles through the administration page's ADD (pages in the
// category `pages_category`), approved comments become reviews, attachments
// are copied from `uploads` or fetched by the ADD's remote image rules; then
// the whole site is regenerated. Each item taken is remembered, so a second
// import of the same source changes nothing.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/import_progress.h"

namespace orvo::app::import {

struct ImportOptions {
  std::filesystem::path wxr{};      // a WXR export file, or
  std::string feed{};               // an RSS 2.0 / Atom feed: a file, or an http(s):// address
  std::filesystem::path uploads{};  // the old site's uploads folder; "" to fetch attachments
  std::string feed_category = "Imported";  // the feed's articles' category, made when missing
  std::string pages_category = "Pages";    // the WXR pages' category, made when missing
  std::string user = "admin";              // whom the ADDs run as
  std::string server_name{};               // "" for the site's own address (Config.YourDomain)
  std::vector<std::string> fetch_allow{};  // ranges (CIDR) images and feeds may come from
};

// Returns the summary; throws when the source cannot be read or is not one
// of the formats, naming the file and line.
Summary import_site(const std::filesystem::path& dir, const ImportOptions& options,
                    Progress& progress);

}  // namespace orvo::app::import
