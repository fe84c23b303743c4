/*
 * Checks which names may serve as a single level of a path, and the category checks that rest on
 * this rule. plain_name() answers yes or no, while checked() turns a no into an UnsafeName
 * failure. The chain tests store a small category tree with good and bad names, then ask whether a
 * submitted chain matches it, whether its folders are plain, and whether a bad one stops folders
 * from being made.
 */
#include "site/plain_name.h"

#include <gtest/gtest.h>

#include "front/request_paths.h"
#include "pages/category_folders.h"
#include "site/site_paths.h"
#include "support/site_fixture.h"

namespace orvo::site {
namespace {

using namespace std::string_literals;

TEST(PlainName, OneLevelInsideItsFolderAndNothingElse) {
  // name is a std::string so that the literals with the s suffix keep their zero byte; as a plain
  // C string "a\0b" would end after the a and pass as plain.
  const struct {
    std::string name;
    bool plain;
  } cases[] = {
      {"093005", true},
      {"20050301", true},
      {"Index", true},
      {"sports", true},
      {"htm", true},
      {"体育新闻", true},
      {"my page", true},
      {".hidden", true},
      {"a..b", true},
      {"...", true},
      {"v1.2", true},
      {"", false},
      {".", false},
      {"..", false},
      {"../x", false},
      {"../../outside", false},
      {"a/b", false},
      {"/abs", false},
      {"a\\b", false},
      {"..\\x", false},
      {"a\0b"s, false},
      {"\0"s, false},
      {"line\nbreak", false},
      {"tab\there", false},
      {"bell\x07", false},
      {"del\x7f", false},
      {"c1\xc2\x85next", false},
      {"nbsp\xc2\xa0ok", true},
  };
  for (const auto& c : cases) EXPECT_EQ(plain_name(c.name), c.plain) << "'" << c.name << "'";
}

TEST(PlainName, CheckedNamesTheBadValueAndLetsPlainOnesThrough) {
  const std::string good = "093005";
  EXPECT_EQ(&checked(good, "FileName"), &good);
  try {
    checked("../<b>x\n", "FileName");
    // Without this line the test would also pass if checked() threw nothing.
    FAIL() << "no failure";
  } catch (const UnsafeName& e) {
    EXPECT_EQ(std::string(e.what()), "FileName '../\\x3cb\\x3ex\\x0a' is not a plain name");
    EXPECT_EQ(e.number(), failure_number::kInvalidArgument);
  }
}

class ChainTest : public ::testing::Test {
 protected:
  // CategoryParent holds the whole chain above a category, not just its direct parent: 42 has
  // '3,17'. Category 8 has a bad folder name, 9 a bad extension, and 10 is a good one below 9.
  ChainTest() {
    site.db().execute(
        "INSERT INTO Category (CategoryID, CategoryParent, CategoryPath, FileExt) VALUES "
        "(3, '0', 'news', 'htm'), (17, '3', 'sports', 'htm'), (42, '3,17', 'football', 'htm'), "
        "(8, '0', '..', 'htm'), (9, '0', 'nine', '../x'), (10, '9', 'ten', 'htm')");
  }
  testing::SiteFixture site;
};

// A chain is real when it equals the stored parents followed by the category's own id, as 3,17 and
// then 42. The match is exact, so "3,017" fails although its numbers are right.
TEST_F(ChainTest, ASubmittedChainMustBeTheCategorysOwn) {
  const struct {
    const char* chain;
    bool real;
  } cases[] = {
      {"3", true},        {"3,17", true},  {"3,17,42", true}, {"17", false},    {"3,3,3,3", false},
      {"3,17,17", false}, {"8,17", false}, {"3, 17", false},  {"3,017", false}, {"42", false},
      {"99", false},      {"", false},     {"3,17,", false},  {",3", false},
  };
  for (const auto& c : cases) EXPECT_EQ(real_chain(site.db(), c.chain), c.real) << c.chain;
}

TEST_F(ChainTest, EveryFolderOfAChainAndItsExtensionArePlain) {
  EXPECT_TRUE(plain_folder(site.db(), {"3", "17", "42"}));
  EXPECT_FALSE(plain_folder(site.db(), {"8"}));
  EXPECT_FALSE(plain_folder(site.db(), {"9"}));
  EXPECT_TRUE(plain_folder(site.db(), {"9", "10"}));  // only the target's extension is used
  EXPECT_THROW(plain_folder(site.db(), {"3", "99"}), Failure);
  // The folder of a chain is never made of names that are not plain.
  EXPECT_THROW(category_folder(site.db(), {"8"}), UnsafeName);
  EXPECT_THROW(category_folder(site.db(), {"9"}), UnsafeName);
}

TEST_F(ChainTest, NoFolderIsMadeForAChainWithABadName) {
  site.db().execute("UPDATE Category SET CategoryPath = '../../escaped' WHERE CategoryID = 17");
  auto run = site.request({});
  front::Context ctx(run->objects());
  ctx.database = store::Database::open(site.db_file());
  EXPECT_THROW(pages::make_category_folders(ctx.desk(), {"3", "17"}), UnsafeName);
  // The bad name is on the second level, yet the first folder is missing too: the chain is checked
  // before anything is created.
  EXPECT_FALSE(std::filesystem::exists(site.root() / "news"));
  EXPECT_FALSE(std::filesystem::exists(site.root().parent_path().parent_path() / "escaped"));
}

}  // namespace
}  // namespace orvo::site
