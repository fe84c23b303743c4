// The dates ("YYYY-MM-DD") that the sitemap gives its pages: the day each
// page's file last changed. A rewrite of the sitemap looks at each folder
// once and at a file only where its folder changed since the sitemap before
// was made, or where that sitemap did not list it; every other page keeps the
// date the sitemap before gave it. That holds because pages are only ever
// replaced by a rename (store/file_store.h), which changes their folder.
//
// The sitemap file's own time is set to the moment its files were looked at
// (`looked_at`), less a margin for the file system's coarse clock; with no
// sitemap before, every file is looked at.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>

namespace orvo::pages {

class SitemapDates {
 public:
  // `previous`: the sitemap file written before, which need not exist.
  explicit SitemapDates(const std::filesystem::path& previous);

  // The date of `file`, listed as `address`; nullopt when there is no such file.
  std::optional<std::string> date(const std::filesystem::path& file, const std::string& address);

  // The time to give the new sitemap file once it is written.
  std::filesystem::file_time_type looked_at() const { return now_; }

 private:
  bool folder_unchanged(const std::filesystem::path& folder);

  std::unordered_map<std::string, std::string> previous_;  // address -> date
  std::optional<std::filesystem::file_time_type> since_;   // when the previous looked
  std::filesystem::file_time_type now_;
  std::unordered_map<std::string, bool> folders_;  // folder -> unchanged since then
};

}  // namespace orvo::pages
