/*
 * Builds page addresses by walking a comma-separated category chain, root first, and adding each
 * category's folder to the root URL. The last ID also supplies the extension. Rows come from
 * `CategoryLookup`, which queries the store on the first request for an ID and then answers from
 * its map.
 */
#include "site/addresses.h"

#include "base/text.h"
#include "store/categories.h"

namespace orvo::site {

const CategoryRow& CategoryLookup::row(std::string_view id, std::source_location where) {
  if (const auto it = rows_.find(id); it != rows_.end()) return it->second;
  store::Cursor c = store::categories::naming(db_, id, where);
  CategoryRow row{c.field("CategoryPath", where).text(), c.field("CategoryName", where).text(),
                  c.field("FileExt", where).text()};
  // Map nodes do not move on insertion, so references handed out earlier stay valid while the
  // lookup lives.
  return rows_.emplace(std::string(id), std::move(row)).first->second;
}

std::string article_page_address(CategoryLookup& categories, std::string_view root_url,
                                 std::string_view chain, std::string_view date_path,
                                 std::string_view file_name, std::source_location where) {
  std::string address(root_url);
  std::string ext;
  for (const std::string& id : text::split(chain, ',')) {
    const CategoryRow& row = categories.row(id, where);
    address += row.path + "/";
    ext = row.ext;
  }
  // For chain "3,17" with folders news and sports, the root is followed by
  // "news/sports/20050301/093005.html" when 17 has extension html.
  address += std::string(date_path) + "/" + std::string(file_name) + "." + ext;
  return address;
}

CategoryPage category_index_page(CategoryLookup& categories, std::string_view root_url,
                                 std::string_view chain, std::source_location where) {
  std::string folders;
  const CategoryRow* last = nullptr;
  for (const std::string& id : text::split(chain, ',')) {
    last = &categories.row(id, where);
    folders += last->path + "\\";
  }
  // The backslashes become "/" before the root is joined: "news\sports\" gives
  // "news/sports/Index.html".
  return {std::string(root_url) + text::replace_all(folders, "\\", "/") + "Index." + last->ext,
          last->name};
}

}  // namespace orvo::site
