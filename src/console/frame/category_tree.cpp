/*
 * Flattens the `Category` table into a list in which a parent's sub-categories follow it. The rows
 * are read once and grouped by their parent's chain; a recursive walk from "0" then emits the
 * nodes depth first. The set of chains already listed is shared by that walk and by a last pass,
 * which adds the rows the walk never reached.
 */
#include "console/frame/category_tree.h"

#include <algorithm>
#include <map>
#include <set>

#include "site/site_paths.h"
#include "store/categories.h"

namespace orvo::console {

namespace {

struct Row {
  long long id;
  std::string parent;  // the parent's chain, "0" for none
  std::string name;
};

void walk(const std::map<std::string, std::vector<const Row*>>& children, const std::string& chain,
          int depth, std::set<std::string>& seen, std::vector<CategoryNode>& out) {
  const auto found = children.find(chain);
  if (found == children.end()) return;
  for (const Row* row : found->second) {
    const std::string id = std::to_string(row->id);
    const std::string own = site::category_chain(row->parent, id);
    // A chain that names a category twice would lead round in a circle.
    if (!seen.insert(own).second) continue;
    out.push_back({id, own, row->name, depth});
    walk(children, own, depth + 1, seen, out);
  }
}

}  // namespace

std::vector<CategoryNode> category_tree(store::Database& db) {
  std::vector<Row> rows;
  for (store::Cursor c = store::categories::all_names(db); !c.eof(); c.next())
    rows.push_back({c.field("CategoryID").integer(), c.field("CategoryParent").text(),
                    c.field("CategoryName").text()});
  // The map holds pointers into `rows`, so `rows` must not grow or move until the walk has ended.
  std::map<std::string, std::vector<const Row*>> children;
  for (const Row& row : rows) children[row.parent.empty() ? "0" : row.parent].push_back(&row);
  std::vector<CategoryNode> tree;
  std::set<std::string> seen;
  walk(children, "0", 0, seen, tree);
  // With rows 3 (parent "0") and 17 (parent "8"), and no category 8, the walk emits only 3 and
  // this loop adds 17 at depth 0.
  for (const Row& row : rows) {
    const std::string id = std::to_string(row.id);
    const std::string own = site::category_chain(row.parent.empty() ? "0" : row.parent, id);
    if (seen.insert(own).second) tree.push_back({id, own, row.name, 0});
  }
  return tree;
}

// The pointer leads into `tree` and is valid only while that vector lives unchanged.
const CategoryNode* find_chain(const std::vector<CategoryNode>& tree, const std::string& chain) {
  const auto found = std::find_if(tree.begin(), tree.end(),
                                  [&](const CategoryNode& n) { return n.chain == chain; });
  return found == tree.end() ? nullptr : &*found;
}

std::string indent_of(int depth) {
  std::string out;
  for (int i = 0; i < depth; ++i) out += "\u2014 ";
  return out;
}

}  // namespace orvo::console
