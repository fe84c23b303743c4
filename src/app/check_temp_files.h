// Temporary files of the file store's write-then-rename (store/file_store.h)
// that a write cut short left: by the store's own rule, those whose writer
// is gone or that are older than any write takes. A write under way is not
// one.
#pragma once

#include <filesystem>

#include "app/check_findings.h"
#include "app/check_walk.h"

namespace orvo::app::check {

void check_temp_files(const std::filesystem::path& site_root, const SiteFiles& files,
                      Findings& findings);

}  // namespace orvo::app::check
