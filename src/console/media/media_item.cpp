/*
 * Turns a database row about a picture into a MediaItem and formats it for output. media_item
 * reads the columns, then builds the addresses of the original and of its copies through
 * address_of, which keeps a copy in the original's folder. media_json writes a filled item as one
 * JSON object, while size_text stands apart and only formats a byte count.
 */
#include "console/media/media_item.h"

#include <cstdio>

#include "base/json_text.h"
#include "store/media.h"

namespace orvo::console {

namespace {

// The address of `path`'s copy `width` wide (0: the original).
std::string address_of(const std::string& site_url, const std::string& path, int width) {
  if (width == 0) return site_url + path;
  // For "a/b.jpg" the folder is "a/", slash included, and only "b.jpg" goes to derived_name; a
  // path without a slash has an empty folder.
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return site_url + folder + store::media::derived_name(name, width);
}

}  // namespace

std::string size_text(std::int64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  char text[32];
  // 12800 bytes give 12.5 and print as "12.5 KB"; MB is the largest unit, so 2 GB prints as
  // "2048.0 MB".
  const double kb = static_cast<double>(bytes) / 1024;
  if (kb < 1024)
    std::snprintf(text, sizeof text, "%.1f KB", kb);
  else
    std::snprintf(text, sizeof text, "%.1f MB", kb / 1024);
  return text;
}

MediaItem media_item(const store::Cursor& row, const std::string& site_url) {
  MediaItem item;
  item.id = row.field("MediaID").integer();
  const std::string path = row.field("Path").text();
  item.width = row.field("Width").integer();
  item.height = row.field("Height").integer();
  item.bytes = row.field("Bytes").integer();
  item.format = row.field("Format").text();
  item.uploaded_by = row.field("UploadedBy").text();
  item.uploaded_at = row.field("UploadedAt").text();
  item.alt = row.field("Alt").text();
  item.origin = row.field("Origin").text();
  item.source_url = row.field("SourceUrl").text();
  item.uses = row.field("Uses").integer();
  // Set before thumb and srcset, which both read it: a picture without copies uses the original as
  // its thumb.
  item.src = address_of(site_url, path, 0);
  const std::vector<int> widths = store::media::widths_of(row.field("Widths").text());
  item.thumb = widths.empty() ? item.src : address_of(site_url, path, widths.front());
  item.srcset = store::media::srcset_of(item.src, item.width, widths);
  item.sizes = store::media::kPictureSizes;
  return item;
}

std::string media_json(const MediaItem& item) {
  return "{\"id\":" + std::to_string(item.id) + ",\"src\":" + text::json_string(item.src) +
         ",\"thumb\":" + text::json_string(item.thumb) +
         ",\"width\":" + std::to_string(item.width) + ",\"height\":" + std::to_string(item.height) +
         ",\"srcset\":" + text::json_string(item.srcset) +
         ",\"sizes\":" + text::json_string(item.sizes) + ",\"alt\":" + text::json_string(item.alt) +
         ",\"uses\":" + std::to_string(item.uses) + "}";
}

}  // namespace orvo::console
