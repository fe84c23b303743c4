// The dates ("YYYY-MM-DD") that the sitemap gives its pages: the day each
// page's file last changed. A rewrite of the sitemap looks at each folder
// once and at a file only where its folder changed since the sitemap before
// was made, or where that sitemap did not list it; every other page keeps the
// date the sitemap before gave it. That holds because pages are only ever
// replaced by a rename (store/file_store.h), which changes their folder.
//
// The sitemap carries, as a comment, the moment its files were looked at
// (`stamp`); a sitemap without one (or none at all) has every file looked at.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace orvo::pages {

class SitemapDates {
 public:
  // `previous`: the text of the sitemap written before, "" when there is none.
  explicit SitemapDates(std::string_view previous);

  // The date of `file`, listed as `address`; nullopt when there is no such file.
  std::optional<std::string> date(const std::filesystem::path& file, const std::string& address);

  // The comment text that the new sitemap carries.
  std::string stamp() const;

 private:
  bool folder_unchanged(const std::filesystem::path& folder);

  std::unordered_map<std::string, std::string> previous_;  // address -> date
  std::optional<std::filesystem::file_time_type> since_;   // when the previous looked
  std::filesystem::file_time_type now_;
  std::unordered_map<std::string, bool> folders_;  // folder -> unchanged since then
};

}  // namespace orvo::pages
