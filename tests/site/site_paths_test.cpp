/*
 * Tests how addresses, dates and category rows turn into the site's URLs, folders and file names.
 * Most cases call a function on plain values; CategoryTest fills two Category rows and follows a
 * chain through them.
 */
#include "site/site_paths.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "support/site_fixture.h"

namespace orvo::site {
namespace {

using orvo::testing::SiteFixture;

TEST(SiteRootUrl, IsTwoFolderLevelsAboveTheAdministrationPage) {
  EXPECT_EQ(site_root_url("News.Example", "/Site/Admin/News/NewsSave.asp"),
            "http://News.Example/site/");
  // The page name and two folders come off, which leaves "/". With one folder there is nothing
  // left, not even the slash, and with none the call fails.
  EXPECT_EQ(site_root_url("h:8080", "/admin/news/NewsSave.asp"), "http://h:8080/");
  EXPECT_EQ(site_root_url("h", "/admin/NewsSave.asp"), "http://h");
  EXPECT_THROW(site_root_url("h", "/NewsSave.asp"), Failure);
}

TEST(FileNaming, DatePathAndFileName) {
  const struct {
    LocalTime t;
    const char* date;
    const char* file;
  } cases[] = {
      {{2005, 3, 1, 9, 30, 5}, "20050301", "093005"},
      {{2005, 12, 31, 23, 59, 59}, "20051231", "235959"},
      {{999, 1, 2, 0, 0, 0}, "9990102", "000000"},
  };
  // The year is not padded, so 999 gives the seven digits "9990102"; the other parts take two
  // digits each.
  for (const auto& c : cases) {
    EXPECT_EQ(date_path(c.t), c.date);
    EXPECT_EQ(file_name(c.t), c.file);
  }
}

TEST(CategoryChain, FromParentAndId) {
  // Parent "0" marks a top-level category and does not become part of the chain.
  EXPECT_EQ(category_chain("0", "3"), "3");
  EXPECT_EQ(category_chain("3,17", "42"), "3,17,42");
  EXPECT_EQ(split_chain("3,17,42"), (std::vector<std::string>{"3", "17", "42"}));
}

class CategoryTest : public ::testing::Test {
 protected:
  CategoryTest() {
    site.db().execute(
        "INSERT INTO Category (CategoryID, CategoryParent, CategoryPath, CategoryName, FileExt) "
        "VALUES "
        "(3, '0', 'news', 'News', 'htm'), (17, '3', 'Sports', 'Sports', 'shtml')");
  }
  SiteFixture site;
};

TEST_F(CategoryTest, FolderPathFollowsTheChain) {
  // Path and url gather each category of the chain; ext, name and own_path come from the last one,
  // 17.
  const CategoryFolder f = category_folder(site.db(), {"3", "17"});
  EXPECT_EQ(f.path, "news/Sports/");
  EXPECT_EQ(f.url, "news/Sports/");
  EXPECT_EQ(f.ext, "shtml");
  EXPECT_EQ(f.name, "Sports");
  EXPECT_EQ(f.own_path, "Sports");
  EXPECT_THROW(category_folder(site.db(), {"3", "99"}), Failure);
}

}  // namespace
}  // namespace orvo::site
