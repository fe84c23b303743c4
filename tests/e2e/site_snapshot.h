// The public folder of a site as the text of each file, for comparing the
// pages that one writer left with those another wrote from the same
// database. Two writes of one page differ only in the moment they were
// made, which is masked: the time of day of a page's trailer line, a feed's
// lastBuildDate and a sitemap's lastmod days. Everything else, the trailer's
// server name or product credit included, is compared byte for byte.
//
// The generated files are all but the instance's own: `admin/`, the upload
// folder `UploadFiles/`, the demo's `demo-pictures/`, `site.css` and
// `favicon.ico`, which no regeneration writes.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace orvo::testing {

// Path below the site root ("news/20261201/091500.htm") -> masked text.
using SiteSnapshot = std::map<std::string, std::string>;

// `text` of the file at `path` with its moments of writing masked.
std::string mask_write_moments(std::string_view path, std::string text);

// Every file below `site_root`, masked; temporary files of writes under
// way are taken as they are, so that a left one shows as extra.
SiteSnapshot snapshot_site(const std::filesystem::path& site_root);

// Removes every generated file below `site_root`; the folders stay.
void remove_generated_files(const std::filesystem::path& site_root);

// What a path is, for the report: "article page", "review page",
// "category index", "category sub-page", "category feed", "site index",
// "site feed", "sitemap", "topic page" (in one of `topic_folders`), "other".
std::string page_kind(std::string_view path, const std::vector<std::string>& topic_folders);

struct SiteDifference {
  enum class Kind { kMissing, kExtra, kDifferent };
  Kind kind;
  std::string path;
};

// The files missing from `got`, extra in it, or different, by path.
std::vector<SiteDifference> compare_sites(const SiteSnapshot& expected, const SiteSnapshot& got);

// The report of the differences: their count by page kind, then for each
// of the first `detailed` its path, kind and the first line where the
// texts part, with 100 characters of context either side.
std::string describe_differences(const std::vector<SiteDifference>& differences,
                                 const SiteSnapshot& expected, const SiteSnapshot& got,
                                 const std::vector<std::string>& topic_folders,
                                 size_t detailed = 20);

}  // namespace orvo::testing
