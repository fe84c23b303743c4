#include "console/articles/image_upload.h"

#include "base/failure.h"
#include "base/text.h"
#include "site/plain_name.h"
#include "site/site_paths.h"
#include "store/file_store.h"
#include "store/image_file.h"
#include "store/media_files.h"
#include "store/password.h"
#include "store/settings.h"

namespace orvo::console {

namespace {

// The folder's levels, each a plain name; nullopt when one is not.
std::optional<std::vector<std::string>> folder_levels(std::string_view setting) {
  std::vector<std::string> levels = text::split(text::trim(setting), '/');
  if (levels.size() == 1 && levels.front().empty()) return std::nullopt;
  for (const std::string& level : levels)
    if (!site::plain_name(level)) return std::nullopt;
  return levels;
}

}  // namespace

std::string megabytes(std::size_t bytes) {
  return std::to_string((bytes + (1u << 20) - 1) >> 20);
}

std::optional<std::string> image_extension(std::string_view b) {
  if (b.starts_with("\x89PNG\r\n\x1a\n")) return "png";
  if (b.starts_with("\xFF\xD8\xFF")) return "jpg";
  if (b.starts_with("GIF87a") || b.starts_with("GIF89a")) return "gif";
  if (b.size() >= 12 && b.starts_with("RIFF") && b.substr(8, 4) == "WEBP") return "webp";
  return std::nullopt;
}

StoredImage store_image(store::Database& db, const std::filesystem::path& site_root,
                        std::string_view bytes, std::size_t limit, const LocalTime& now,
                        const std::string& user) {
  using Problem = StoredImage::Problem;
  if (bytes.empty()) return {Problem::kNoFile, ""};
  if (bytes.size() > limit) return {Problem::kTooLarge, ""};
  if (!image_extension(bytes)) return {Problem::kNotImage, ""};
  const std::optional<store::Picture> picture = store::Picture::read(bytes);
  if (!picture) return {Problem::kNotImage, ""};
  // From the header alone: a small file may claim a picture that fills the memory.
  if (picture->pixels() > store::media::pixel_limit(db)) return {Problem::kTooManyPixels, ""};
  std::optional<store::EncodedPicture> encoded;
  try {
    encoded = store::encode_picture(*picture);
  } catch (const Failure&) {
    // A header with broken pixel data behind it: no picture after all.
    return {Problem::kNotImage, ""};
  }
  store::Cursor config = store::settings::remote_image_folder(db);
  const auto levels = folder_levels(config.eof() ? "" : config.field("RemoteImageSavePath").text());
  if (!levels) return {Problem::kNoFolder, ""};

  const store::FileStore files;
  std::filesystem::path folder = site_root;
  std::string address;
  for (const std::string& level : *levels) {
    folder /= level;
    address += level + "/";
    // Two uploads may both find it missing: making an existing folder is no failure.
    if (!files.folder_exists(folder)) files.create_folder(folder);
  }
  // A random part makes the name fresh: no upload can replace another file.
  const std::string name =
      "up_" + site::date_path(now) + "_" + store::random_token(8) + "." + picture->extension();
  store::media::Item item = store::write_picture(files, *encoded, folder, address, name);
  // The editor links the image as soon as this answers.
  files.sync();
  item.uploaded_by = user;
  item.uploaded_at = general_date(now);
  const std::int64_t id = store::media::add(db, item);
  return {Problem::kNone, address + name, id};
}

}  // namespace orvo::console
