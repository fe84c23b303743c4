// Images uploaded from the editor or the media library: stored under the
// site in the folder of `Config.RemoteImageSavePath`, under a fresh name,
// when they are PNG, JPEG, GIF or WebP images (told by decoding their header,
// not by their name or the type the browser claims) no larger than the byte
// limit and with no more pixels than `Config.MediaPixelLimit` (told from the
// header, before a pixel is decoded). The stored original and its smaller
// copies carry no metadata (store/media_files.h); the library's row is added
// once they are written.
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
  enum class Problem { kNone, kNoFile, kTooLarge, kNotImage, kTooManyPixels, kNoFolder };
  Problem problem = Problem::kNone;
  std::string address;  // below the site root URL, "UploadFiles/remote/up_....png"
  std::int64_t media_id = 0;
};

// Stores `bytes` below `site_root` as uploaded by `user`; the address is
// relative to the site root URL. Throws when a file cannot be written.
StoredImage store_image(store::Database& db, const std::filesystem::path& site_root,
                        std::string_view bytes, std::size_t limit, const LocalTime& now,
                        const std::string& user = "");

}  // namespace orvo::console
