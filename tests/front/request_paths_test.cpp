/*
 * Checks how the site's address, its root folder and the file extension of a category are worked
 * out from a request. Each test builds a Context on the request's objects and calls the function
 * directly, without the page's start-up.
 */
#include "front/request_paths.h"

#include <gtest/gtest.h>

#include "site/site_paths.h"
#include "support/site_fixture.h"

namespace orvo::front {
namespace {

using orvo::testing::SiteFixture;

TEST(Allpath, ReportsAPageInTheRootAndGivesTheEmptyText) {
  SiteFixture site;
  auto run = std::make_unique<orvo::testing::RequestRun>(
      site.page_folder(), site.root(), host::FieldList{}, host::FieldList{},
      std::map<std::string, std::string>{}, site.clock());
  // The path has no folder before the page name, so allpath has nothing to cut down to a site
  // address.
  run->request = host::FieldRequest({}, {}, {{"SERVER_NAME", "h"}, {"PATH_INFO", "/NewsSave.asp"}});
  Context ctx(run->objects());
  EXPECT_EQ(allpath(ctx), "");
  EXPECT_NE(run->response.body().find("Routine : OrvoPronewssave.allpath"), std::string::npos);

  auto normal = site.request({});
  Context ok(normal->objects());
  EXPECT_EQ(allpath(ok), "http://news.example/");
}

TEST(SiteRootFolder, IsTwoLevelsAboveThePage) {
  SiteFixture site;
  auto run = site.request({});
  Context ctx(run->objects());
  EXPECT_EQ(site_root_folder(ctx), site.root());
}

TEST(Fileext, TakesTheTargetCategoryOfTheRequest) {
  SiteFixture site;
  site.db().execute(
      "INSERT INTO Category (CategoryID, CategoryParent, CategoryPath, CategoryName, FileExt) "
      "VALUES (3, '0', 'news', 'News', 'htm'), (17, '3', 'Sports', 'Sports', 'shtml')");
  const struct {
    const char* chain;
    const char* ext;
  } cases[] = {{"3", "htm"}, {"3,17", "shtml"}, {"99", ""}};
  // The last id of the chain decides: "3,17" gives the shtml of 17, not the htm of its parent 3.
  for (const auto& c : cases) {
    auto run = site.request({{"CategoryID", c.chain}});
    Context ctx(run->objects());
    // fileext reads the category table, so the database is opened by hand.
    ctx.database = store::Database::open(site.db_file());
    EXPECT_EQ(fileext(ctx), c.ext);
    // Something is written to the body exactly when no extension is found, as for 99.
    EXPECT_EQ(run->response.body().empty(), std::string(c.ext) != "") << run->response.body();
  }
}

}  // namespace
}  // namespace orvo::front
