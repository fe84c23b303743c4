// The files of a site's public folder with their sizes and modification
// times, what changed between two walks of it, and the kind of page each
// file is by its name (article page, review page, category index or
// sub-page, site index, feed, sitemap, topic page).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "store/database.h"

namespace orvo::bench {

struct FileMark {
  std::uintmax_t size = 0;
  std::filesystem::file_time_type modified;
  friend bool operator==(const FileMark&, const FileMark&) = default;
};

// By path relative to the folder, "/" between names.
using Census = std::map<std::string, FileMark>;

// Every file under `root` but those under root/admin (the console's own).
// A file that goes while it is walked is left out.
Census take_census(const std::filesystem::path& root);

struct CensusChange {
  std::vector<std::string> written;  // new, or another size or time
  std::vector<std::string> removed;
};
CensusChange compare(const Census& before, const Census& after);

// What names the site's pages other than their shape: the site index's
// path and the special-topic folders, relative to the site root.
struct SiteNames {
  std::string site_index = "index.htm";
  std::vector<std::string> topic_folders;
};
SiteNames site_names(store::Database& db);

// "article page", "review page", "category index", "category sub-page",
// "site index", "feed", "sitemap", "topic page" or "other file".
std::string kind_of(const std::string& path, const SiteNames& names);

}  // namespace orvo::bench
