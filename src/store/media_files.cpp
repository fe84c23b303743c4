/*
 * Turns a decoded picture into its set of files and takes such a set away again. Encoding happens
 * wholly in memory before the first write, so a picture that fails to encode leaves no file
 * behind.
 */
#include "store/media_files.h"

namespace orvo::store {

EncodedPicture encode_picture(const Picture& picture, std::source_location where) {
  EncodedPicture encoded;
  // Written again even when nothing needs turning: the uploaded bytes may
  // carry where the picture was taken.
  encoded.original = picture.encoded(0, where);
  for (const int width : media::kCopyWidths) {
    // Relies on `kCopyWidths` ascending. The width is the encoded original's: 900 gives copies of
    // 320 and 640, while 640 gives only 320, as a copy is never as wide as its original.
    if (width >= encoded.original.width) break;
    encoded.copies.emplace_back(width, picture.encoded(width, where).bytes);
  }
  encoded.mime_type = picture.mime_type();
  return encoded;
}

media::Item write_picture(const FileStore& files, const EncodedPicture& picture,
                          const std::filesystem::path& folder, const std::string& address_folder,
                          const std::string& name, std::source_location where) {
  media::Item item;
  for (const auto& [width, bytes] : picture.copies) {
    files.save_bytes(folder / media::derived_name(name, width), bytes, where);
    item.widths.push_back(width);
  }
  // The original last: a row is only ever made for a complete set.
  files.save_bytes(folder / name, picture.original.bytes, where);
  item.path = address_folder + name;
  item.file_name = name;
  item.width = picture.original.width;
  item.height = picture.original.height;
  item.bytes = static_cast<std::int64_t>(picture.original.bytes.size());
  item.format = picture.mime_type;
  return item;
}

media::Item write_picture(const FileStore& files, const Picture& picture,
                          const std::filesystem::path& folder, const std::string& address_folder,
                          const std::string& name, std::source_location where) {
  return write_picture(files, encode_picture(picture, where), folder, address_folder, name, where);
}

void remove_picture_files(const FileStore& files, const std::filesystem::path& site_root,
                          const media::Removal& removal, std::source_location where) {
  // A picture in use or missing keeps its files. An empty path would make `original` the site root
  // itself.
  if (removal.result != media::Removed::kRemoved || removal.path.empty()) return;
  const std::filesystem::path original = site_root / removal.path;
  const std::string name = original.filename().string();
  // Goes by the widths the row recorded, not by `kCopyWidths`, so copies are still found after
  // that list changes.
  for (const int width : removal.widths)
    files.delete_file(original.parent_path() / media::derived_name(name, width), where);
  files.delete_file(original, where);
}

}  // namespace orvo::store
