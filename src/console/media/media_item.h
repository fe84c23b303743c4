// One picture of the media library as the console shows it: read from a row
// of store::media's `listed` or `one`, with the addresses of the original
// and its copies below the site's root address, the `srcset` and `sizes` a
// body's <img> carries, and a size text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/database.h"

namespace orvo::console {

struct MediaItem {
  std::int64_t id = 0;
  std::string src, thumb, srcset, sizes, alt, format, uploaded_by, uploaded_at, origin, source_url;
  std::int64_t width = 0, height = 0, bytes = 0, uses = 0;
};

// `site_url` is the site's root address, ending with "/".
MediaItem media_item(const store::Cursor& row, const std::string& site_url);

// The item as the editor's picker reads it (one of "items" of the JSON).
std::string media_json(const MediaItem& item);

// "980 B", "12.5 KB", "3.1 MB".
std::string size_text(std::int64_t bytes);

}  // namespace orvo::console
