// The site's categories as a tree, for the console's choices and lists:
// each parent before its sub-categories, siblings by ID.
#pragma once

#include <string>
#include <vector>

#include "store/database.h"

namespace orvo::console {

struct CategoryNode {
  std::string id;     // CategoryID
  std::string chain;  // the category chain ("3,17"), as articles store it
  std::string name;   // CategoryName
  int depth = 0;      // 0 for a top category
};

// Every `Category` row. A category whose parent chain names no category (a
// broken tree) comes last, at depth 0, so that it can still be reached.
std::vector<CategoryNode> category_tree(store::Database& db);

// The node whose chain is `chain`, or nullptr.
const CategoryNode* find_chain(const std::vector<CategoryNode>& tree, const std::string& chain);

// "— " once per level, to show the depth inside a <select>.
std::string indent_of(int depth);

}  // namespace orvo::console
