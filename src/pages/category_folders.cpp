/*
 * Walks a category chain from its top id down, lengthening one relative path and creating each
 * level the disk lacks.
 */
#include "pages/category_folders.h"

#include "site/addresses.h"
#include "site/site_paths.h"

namespace orvo::pages {

std::string make_category_folders(publish::Desk& desk, const std::vector<std::string>& chain,
                                  std::source_location where) {
  // Every name is checked before the first folder is made.
  const std::string path = site::category_folder(desk.db(where), chain, where).path;
  const auto& root = desk.site_root();
  site::CategoryLookup categories(desk.db(where));
  std::string made;
  for (const std::string& id : chain) {
    // For news above sports, `made` is "news/" and then "news/sports/", so a parent exists before
    // its child.
    made += categories.row(id, where).path + "/";
    if (!desk.files().folder_exists(root / made)) desk.files().create_folder(root / made, where);
  }
  return path;
}

}  // namespace orvo::pages
