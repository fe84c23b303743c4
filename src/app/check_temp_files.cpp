/*
 * Picks the walked files whose bare name, without the folder, is a temporary one and which the
 * store calls left over; each is both reported and listed in temp_files.
 */
#include "app/check_temp_files.h"

#include "app/check_site_model.h"
#include "store/file_store.h"

namespace orvo::app::check {

void check_temp_files(const std::filesystem::path& site_root, const SiteFiles& files,
                      Findings& findings) {
  for (const std::string& rel : files.files) {
    if (!store::is_temp_file_name(rel.substr(folder_of_file(rel).size())) ||
        !store::is_left_temp_file(site_root / rel))
      continue;
    findings.add("temp-file", "left", rel);
    findings.temp_files.push_back(rel);
  }
}

}  // namespace orvo::app::check
