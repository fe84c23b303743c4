/*
 * Shows what a change did to a site's public folder. The caller walks the folder before and after
 * the change with take_census, and compare lists the paths whose marks differ; a file rewritten
 * with the same bytes still counts, through its new modification time. kind_of sorts those paths
 * by their names, with help from the few names that site_names reads from the database.
 */
#include "page_census.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace orvo::bench {

namespace fs = std::filesystem;

namespace {

bool all_digits(const std::string& s) {
  return !s.empty() &&
         std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A category's sub-page is STEM_N.EXT.
bool numbered(const std::string& name) {
  const size_t dot = name.rfind('.');
  // For "index_12.htm" the text between bar and dot is "12". The npos checks come before substr,
  // which would throw on a missing dot.
  const size_t bar = name.rfind('_', dot);
  return dot != std::string::npos && bar != std::string::npos &&
         all_digits(name.substr(bar + 1, dot - bar - 1));
}

// A path relative to the site root as the database names it, or "" when
// it points outside the root.
std::string root_relative(const std::string& stored) {
  // Normalized first, so that "a/../../b" becomes "../b" and is caught by the test for a leading
  // "..".
  const fs::path p = fs::path(stored).lexically_normal();
  if (p.is_absolute() || p.empty() || *p.begin() == "..") return "";
  return p.generic_string();
}

}  // namespace

Census take_census(const fs::path& root) {
  Census census;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path relative = it->path().lexically_relative(root);
    // Only at the top level; a folder named "admin" deeper down is walked like the others.
    if (it.depth() == 0 && relative == "admin") {
      it.disable_recursion_pending();
      continue;
    }
    // Kept apart from `ec`, which ends the loop: a file that vanishes costs just its own entry.
    std::error_code file_ec;
    if (!it->is_regular_file(file_ec)) continue;
    FileMark mark{it->file_size(file_ec), it->last_write_time(file_ec)};
    // Replaced or removed by a writer meanwhile: its next walk will tell.
    if (!file_ec) census[relative.generic_string()] = mark;
  }
  return census;
}

CensusChange compare(const Census& before, const Census& after) {
  CensusChange change;
  for (const auto& [path, mark] : after) {
    const auto was = before.find(path);
    if (was == before.end() || !(was->second == mark)) change.written.push_back(path);
  }
  for (const auto& [path, mark] : before)
    if (!after.contains(path)) change.removed.push_back(path);
  return change;
}

SiteNames site_names(store::Database& db) {
  SiteNames names;
  store::Cursor index = db.query("SELECT IndexPath FROM IndexManage");
  if (!index.eof()) {
    const std::string path = root_relative(index.field(0).text());
    if (!path.empty()) names.site_index = path;
  }
  for (store::Cursor c = db.query("SELECT SpecialtyPath FROM SpecialtyCategory"); !c.eof();
       c.next())
    if (const std::string path = root_relative(c.field(0).text()); !path.empty())
      names.topic_folders.push_back(path);
  return names;
}

std::string kind_of(const std::string& path, const SiteNames& names) {
  const fs::path p(path);
  const std::string name = p.filename().string();
  const std::string folder = p.parent_path().generic_string();
  // The order of the tests decides: the site index may itself be called index.htm, and a topic
  // folder may have a name of digits. "sports/20261130/233000.htm" is an article page by its
  // folder, "sports/index_2.htm" a sub-page by its number.
  if (lower(path) == lower(names.site_index)) return "site index";
  if (name == "sitemap.xml") return "sitemap";
  if (name == "rss.xml") return "feed";
  for (const std::string& topics : names.topic_folders)
    if (folder == topics) return "topic page";
  if (all_digits(p.parent_path().filename().string()))
    return name.rfind("qx-", 0) == 0 ? "review page" : "article page";
  if (folder.empty()) return "other file";
  if (lower(p.stem().string()) == "index") return "category index";
  if (numbered(name)) return "category sub-page";
  return "other file";
}

}  // namespace orvo::bench
