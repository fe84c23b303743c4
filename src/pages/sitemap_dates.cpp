#include "pages/sitemap_dates.h"

#include <chrono>
#include <ctime>
#include <pugixml.hpp>

namespace orvo::pages {

namespace {

namespace fs = std::filesystem;

// File times come from a coarse clock that may lag the one read here by a
// tick; a folder changed this close to the stamp is looked into again.
constexpr auto kClockMargin = std::chrono::seconds(2);

// "YYYY-MM-DD" of a file's last change; nullopt when it does not exist.
std::optional<std::string> file_date(const fs::path& file) {
  std::error_code error;
  const auto stamp = fs::last_write_time(file, error);
  if (error) return std::nullopt;
  const std::time_t t =
      std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(stamp));
  std::tm local{};
  localtime_r(&t, &local);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
  return buf;
}

}  // namespace

SitemapDates::SitemapDates(const fs::path& previous)
    : now_(fs::file_time_type::clock::now() - kClockMargin) {
  std::error_code error;
  const auto written = fs::last_write_time(previous, error);
  pugi::xml_document doc;
  if (error || !doc.load_file(previous.c_str())) return;  // every file is looked at
  since_ = written;
  for (const pugi::xml_node url : doc.child("urlset").children("url"))
    previous_.emplace(url.child_value("loc"), url.child_value("lastmod"));
}

std::optional<std::string> SitemapDates::date(const fs::path& file, const std::string& address) {
  const auto known = previous_.find(address);
  if (known != previous_.end() && folder_unchanged(file.parent_path())) return known->second;
  return file_date(file);
}

bool SitemapDates::folder_unchanged(const fs::path& folder) {
  const auto [it, added] = folders_.try_emplace(folder.string(), false);
  if (!added) return it->second;
  std::error_code error;
  const auto changed = fs::last_write_time(folder, error);
  // A folder that cannot be read is looked into file by file.
  it->second = !error && since_ && changed < *since_;
  return it->second;
}

}  // namespace orvo::pages
