// Images uploaded from the editor: stored under the site in the folder of
// `Config.RemoteImageSavePath`, under a fresh name, when they are PNG, JPEG,
// GIF or WebP images (told by their first bytes, not by their name or the
// type the browser claims) no larger than the limit.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "store/database.h"

namespace orvo::console {

// The file extension of an image kind the site takes, from its first bytes;
// nullopt for anything else (SVG too, which can carry script).
std::optional<std::string> image_extension(std::string_view bytes);

// A size limit in whole megabytes, rounded up, for the texts that name it.
std::string megabytes(std::size_t bytes);

struct StoredImage {
  enum class Problem { kNone, kNoFile, kTooLarge, kNotImage, kNoFolder };
  Problem problem = Problem::kNone;
  std::string address;  // below the site root URL, "UploadFiles/remote/up_....png"
};

// Stores `bytes` below `site_root`; the address is relative to the site root URL.
// Throws when the file cannot be written.
StoredImage store_image(store::Database& db, const std::filesystem::path& site_root,
                        std::string_view bytes, std::size_t limit, const LocalTime& now);

}  // namespace orvo::console
