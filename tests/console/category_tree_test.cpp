/*
 * Checks that category_tree turns rows in no useful order into a depth-first list, and that
 * find_chain looks a node up by its whole chain of ids, not its last one.
 */
#include "console/frame/category_tree.h"

#include <gtest/gtest.h>

#include "support/site_fixture.h"

namespace orvo::console {
namespace {

TEST(CategoryTree, ParentsComeBeforeTheirSubCategories) {
  testing::SiteFixture site;
  // Siblings come out by numeric id: 5 before 17, though 17 was inserted first. Row 40 has parent
  // '3,17', giving chain 3,17,40 and depth 2. Row 8 names a parent that does not exist and is
  // still listed, last and at depth 0.
  site.db().execute(
      "INSERT INTO Category (CategoryID, CategoryParent, CategoryName) VALUES "
      "(9, '0', 'World'), (3, '0', 'News'), (17, '3', 'Sports'), (40, '3,17', 'Football'), "
      "(5, '3', 'City'), (8, '77', 'Lost')");
  const std::vector<CategoryNode> tree = category_tree(site.db());
  std::vector<std::string> seen;
  for (const CategoryNode& n : tree)
    seen.push_back(n.chain + " " + n.name + " " + std::to_string(n.depth));
  EXPECT_EQ(seen, (std::vector<std::string>{"3 News 0", "3,5 City 1", "3,17 Sports 1",
                                            "3,17,40 Football 2", "9 World 0", "77,8 Lost 0"}));
  ASSERT_NE(find_chain(tree, "3,17"), nullptr);
  EXPECT_EQ(find_chain(tree, "3,17")->id, "17");
  EXPECT_EQ(find_chain(tree, "17"), nullptr);
  EXPECT_EQ(indent_of(2), "\u2014 \u2014 ");
}

}  // namespace
}  // namespace orvo::console
