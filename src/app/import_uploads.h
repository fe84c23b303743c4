// Attachments taken from the old site's uploads folder: the file an
// attachment's address names below that folder, copied under the site's
// remote-image folder, so that bodies load the copy.
//
// The address's path after "/uploads/" (else its last part) names the file;
// each part must be a plain name (site/plain_name.h), and the file, its links
// followed, must lie inside the folder.
#pragma once

#include <filesystem>
#include <string>

#include "store/database.h"

namespace orvo::app::import {

// `Config.RemoteImageSavePath` without its slashes; "UploadFiles" when unset.
std::string remote_folder(store::Database& db);

struct CopiedUpload {
  std::string
      address;  // the copy's address from the site root ("/UploadFiles/import/..."); "" when none
  std::string why;  // when none was made
};

CopiedUpload copy_upload(const std::filesystem::path& uploads, const std::string& url,
                         const std::filesystem::path& site_root, const std::string& folder);

}  // namespace orvo::app::import
