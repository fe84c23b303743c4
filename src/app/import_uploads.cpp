/*
 * Maps an attachment's address to a file in a local uploads folder and copies it below the site's
 * image folder, keeping its subfolders. copy_upload vets the name parts first, then the real
 * location on disk, and only then writes; the refusals and copy errors it handles come back as
 * text in `why`.
 */
#include "app/import_uploads.h"

#include <system_error>

#include "base/text.h"
#include "site/plain_name.h"
#include "store/settings.h"

namespace orvo::app::import {

namespace fs = std::filesystem;

namespace {

// The parts of the file's path below the uploads folder; empty when one is not plain.
std::vector<std::string> upload_parts(const std::string& url) {
  std::string path = url.substr(0, url.find_first_of("?#"));
  const size_t uploads = path.find("/uploads/");
  path = uploads != std::string::npos ? path.substr(uploads + 9) : path.substr(path.rfind('/') + 1);
  std::vector<std::string> parts = text::split(path, '/');
  for (const std::string& part : parts)
    if (!site::plain_name(part)) return {};
  return parts;
}

// Compares resolved paths part by part, so a sibling such as uploads2 does not pass for uploads.
// Outside files yield a relative path starting with "..", and an unresolvable path counts as
// outside.
bool inside(const fs::path& file, const fs::path& folder) {
  std::error_code ec;
  const fs::path real = fs::canonical(file, ec);
  if (ec) return false;
  const fs::path root = fs::canonical(folder, ec);
  if (ec) return false;
  const fs::path rel = real.lexically_relative(root);
  return !rel.empty() && *rel.begin() != "..";
}

}  // namespace

std::string remote_folder(store::Database& db) {
  store::Cursor row = store::settings::remote_image_folder(db);
  std::string folder = row.eof() ? "" : row.field("RemoteImageSavePath").text();
  // Takes off one slash per pass, so inner ones stay: "/a/b/" becomes "a/b".
  while (!folder.empty() && (folder.back() == '/' || folder.front() == '/'))
    folder = std::string(
        text::trim(folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder.substr(1)));
  return folder.empty() ? "UploadFiles" : folder;
}

CopiedUpload copy_upload(const fs::path& uploads, const std::string& url, const fs::path& site_root,
                         const std::string& folder) {
  const std::vector<std::string> parts = upload_parts(url);
  if (parts.empty()) return {"", "its address " + url + " names no plain file path"};
  fs::path from = uploads, to = site_root / folder / "import";
  std::string address = "/" + folder + "/import";
  for (const std::string& part : parts) {
    from /= part;
    to /= part;
    address += "/" + part;
  }
  // A link inside the folder may point anywhere: the real file must stay inside.
  if (!fs::is_regular_file(from) || !inside(from, uploads))
    return {"", from.string() + " is not a file inside " + uploads.string()};
  std::error_code ec;
  fs::create_directories(to.parent_path(), ec);
  // Skipped when the folder could not be made, so `ec` still holds the first error. An existing
  // copy is replaced.
  if (!ec) fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) return {"", "cannot copy " + from.string() + " to " + to.string() + ": " + ec.message()};
  return {address, ""};
}

}  // namespace orvo::app::import
