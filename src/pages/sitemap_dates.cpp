#include "pages/sitemap_dates.h"

#include <chrono>
#include <ctime>
#include <pugixml.hpp>

namespace orvo::pages {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kStampPrefix = "files as of ";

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

SitemapDates::SitemapDates(std::string_view previous)
    : now_(fs::file_time_type::clock::now() - kClockMargin) {
  pugi::xml_document doc;
  if (previous.empty() || !doc.load_buffer(previous.data(), previous.size(),
                                           pugi::parse_default | pugi::parse_comments))
    return;
  for (const pugi::xml_node node : doc.children()) {
    const std::string_view text = node.value();
    if (node.type() != pugi::node_comment || !text.starts_with(kStampPrefix)) continue;
    try {
      since_ = fs::file_time_type(
          fs::file_time_type::duration(std::stoll(std::string(text.substr(kStampPrefix.size())))));
    } catch (const std::exception&) {
      return;  // a stamp that does not read: every file is looked at
    }
  }
  if (!since_) return;
  for (const pugi::xml_node url : doc.child("urlset").children("url"))
    previous_.emplace(url.child_value("loc"), url.child_value("lastmod"));
}

std::optional<std::string> SitemapDates::date(const fs::path& file, const std::string& address) {
  const auto known = previous_.find(address);
  if (known != previous_.end() && folder_unchanged(file.parent_path())) return known->second;
  return file_date(file);
}

std::string SitemapDates::stamp() const {
  return std::string(kStampPrefix) + std::to_string(now_.time_since_epoch().count());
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
