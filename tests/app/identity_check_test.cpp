// The instance identity that init writes into the database and the site
// folder, and what a server's start makes of the two.
#include "app/identity_check.h"

#include <gtest/gtest.h>

#include "store/database.h"
#include "store/instance_identity.h"
#include "support/site_fixture.h"
#include "support/test_database.h"

namespace orvo::app {
namespace {

namespace fs = std::filesystem;
using orvo::testing::TempDir;

// Each test gets a freshly initialised instance in a temporary folder of its own, so it may delete
// or overwrite identities freely. The members are built from the top down: place and paths both
// take dir.path(), so dir must stay first.
class IdentityCheckTest : public ::testing::Test {
 protected:
  // init needs the root folder alone, which paths has from the start. The paths are built again
  // afterwards because paths.db has to name the database that create_instance was given, and only
  // then can that database be opened.
  IdentityCheckTest() {
    InitOptions init;
    init.admin_password = "correct horse";
    init.database = place.for_init();
    create_instance(paths.root, init);
    paths = InstancePaths(paths.root);
    db.emplace(store::Database::open(paths.db));
  }

  TempDir dir;
  testing::TestDatabase place{testing::suite_engine(), dir.path() / "site" / "data" / "news.db"};
  InstancePaths paths{dir.path() / "site"};
  // Optional because the database can be opened only after create_instance has run in the
  // constructor's body.
  std::optional<store::Database> db;
};

TEST_F(IdentityCheckTest, InitWritesOneIdentityIntoTheDatabaseAndTheFolder) {
  const auto in_database = store::database_identity(*db);
  ASSERT_TRUE(in_database);
  EXPECT_EQ(in_database->size(), 32u);
  // Both sides are optionals. As in_database is known to hold a value here, a folder without an
  // identity would compare unequal and fail.
  EXPECT_EQ(store::folder_identity(paths.site_root), in_database);
  const IdentityCheck check = settle_identity(paths);
  EXPECT_EQ(check.problem, "");
  EXPECT_EQ(check.identity, *in_database);
}

// The database keeps the identity from init through both cases, and only the folder's file
// changes. A refusal shows as an empty identity together with a problem text.
TEST_F(IdentityCheckTest, AFolderWithoutTheDatabasesIdentityIsRefused) {
  const std::string identity = *store::database_identity(*db);
  const struct {
    const char* what;
    std::optional<std::string> in_folder;
    const char* says;
  } cases[] = {
      {"none", std::nullopt, "holds no instance identity"},
      {"another", "0123abcd", "is the site folder of instance 0123abcd, the database"},
  };
  for (const auto& c : cases) {
    // init has already written this file, so it must go first, or the case without an identity
    // would still find one.
    fs::remove(store::identity_file(paths.site_root));
    if (c.in_folder) testing::write_file(store::identity_file(paths.site_root), *c.in_folder);
    const IdentityCheck check = settle_identity(paths);
    EXPECT_EQ(check.identity, "") << c.what;
    EXPECT_NE(check.problem.find(c.says), std::string::npos) << check.problem;
    EXPECT_NE(check.problem.find(identity), std::string::npos) << check.problem;
    // Nothing changed: the database keeps its identity, the folder its own.
    EXPECT_EQ(store::database_identity(*db), identity);
    // In the first case both sides must be nullopt, so a refused start may not write the missing
    // file either.
    EXPECT_EQ(store::folder_identity(paths.site_root), c.in_folder) << c.what;
  }
}

// An instance made before identities: the first start names it, and every
// later start of the same folder finds the same name.
TEST_F(IdentityCheckTest, AnOlderInstanceGetsItsIdentityAtItsFirstStart) {
  const struct {
    const char* what;
    std::optional<std::string> in_folder;
  } cases[] = {{"neither holds one", std::nullopt}, {"only the folder holds one", "feedbeef"}};
  for (const auto& c : cases) {
    // The pass before has settled an identity into the database. If it stayed, the second pass
    // would set feedbeef against it, which is the mismatch that gets refused.
    db->execute("DELETE FROM InstanceIdentity");
    fs::remove(store::identity_file(paths.site_root));
    if (c.in_folder) testing::write_file(store::identity_file(paths.site_root), *c.in_folder);
    const IdentityCheck first = settle_identity(paths);
    EXPECT_EQ(first.problem, "") << c.what;
    EXPECT_FALSE(first.identity.empty()) << c.what;
    // An identity found in the folder is adopted by the database. With none on either side a new
    // one is made, of which only its being non-empty can be checked.
    if (c.in_folder) {
      EXPECT_EQ(first.identity, *c.in_folder);
    }
    EXPECT_EQ(store::database_identity(*db), first.identity) << c.what;
    EXPECT_EQ(store::folder_identity(paths.site_root), first.identity) << c.what;
    EXPECT_EQ(settle_identity(paths).identity, first.identity) << c.what;
  }
}

// A claim returns the identity that the database holds afterwards, which need not be the one
// offered: bbbb is offered second and aaaa comes back. A caller must go on with the returned
// value.
TEST_F(IdentityCheckTest, TheFirstClaimOfTheDatabaseHolds) {
  db->execute("DELETE FROM InstanceIdentity");
  EXPECT_EQ(store::claim_database_identity(*db, "aaaa"), "aaaa");
  EXPECT_EQ(store::claim_database_identity(*db, "bbbb"), "aaaa");
  EXPECT_EQ(store::database_identity(*db), "aaaa");
}

}  // namespace
}  // namespace orvo::app
