// Addresses of generated pages, as lists link to them, and the category rows
// they are made from.
#pragma once

#include <map>
#include <source_location>
#include <string>
#include <string_view>

#include "store/database.h"

namespace orvo::site {

struct CategoryRow {
  std::string path;  // CategoryPath
  std::string name;  // CategoryName
  std::string ext;   // FileExt
};

// `Category` rows by ID, each read once. Categories do not change while a
// page is generated, so one lookup may serve a whole list.
class CategoryLookup {
 public:
  explicit CategoryLookup(store::Database& db) : db_(db) {}
  // Throws when the category has no row.
  const CategoryRow& row(std::string_view id,
                         std::source_location where = std::source_location::current());

 private:
  store::Database& db_;
  std::map<std::string, CategoryRow, std::less<>> rows_;
};

// The first page of an article: root URL, each category's folder and "/",
// date folder, "/", file name, ".", the target category's extension.
std::string article_page_address(CategoryLookup& categories, std::string_view root_url,
                                 std::string_view chain, std::string_view date_path,
                                 std::string_view file_name,
                                 std::source_location where = std::source_location::current());

// The index page of the chain's target category ("Index." + extension) and the category's name.
struct CategoryPage {
  std::string address;
  std::string name;
};
CategoryPage category_index_page(CategoryLookup& categories, std::string_view root_url,
                                 std::string_view chain,
                                 std::source_location where = std::source_location::current());

}  // namespace orvo::site
