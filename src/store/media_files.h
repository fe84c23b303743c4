// The files of a library picture: the original, written again without its
// metadata (turned upright), and its smaller copies beside it (the widths of
// store/media.h below the original's, named `media::derived_name`). Each
// file goes in through the file store's write-then-rename, so a reader never
// sees half a picture; the caller adds the row once they are all there, and
// removes them only after the row's removal has committed.
#pragma once

#include <filesystem>
#include <source_location>
#include <string>
#include <utility>
#include <vector>

#include "store/file_store.h"
#include "store/image_file.h"
#include "store/media.h"

namespace orvo::store {

// The files of a picture, made in memory: the original and its copies by width.
struct EncodedPicture {
  Picture::Encoded original;
  std::vector<std::pair<int, std::string>> copies;
  std::string mime_type;
};
// Throws `orvo::Failure` when libvips cannot decode the picture (a header
// with broken pixel data behind it): nothing is written then.
EncodedPicture encode_picture(const Picture& picture,
                              std::source_location where = std::source_location::current());

// Writes the picture as `folder / name` and its copies; the item's `path` is
// `address_folder` (below the site root, ending with "/") + `name`. What
// `uploaded_by`, `uploaded_at`, `origin` and `source_url` say is the caller's.
media::Item write_picture(const FileStore& files, const EncodedPicture& picture,
                          const std::filesystem::path& folder, const std::string& address_folder,
                          const std::string& name,
                          std::source_location where = std::source_location::current());
// Both steps at once.
media::Item write_picture(const FileStore& files, const Picture& picture,
                          const std::filesystem::path& folder, const std::string& address_folder,
                          const std::string& name,
                          std::source_location where = std::source_location::current());

// Removes the files of a removed row below `site_root`.
void remove_picture_files(const FileStore& files, const std::filesystem::path& site_root,
                          const media::Removal& removal,
                          std::source_location where = std::source_location::current());

}  // namespace orvo::store
