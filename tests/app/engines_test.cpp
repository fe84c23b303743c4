// The same site on SQLite and on PostgreSQL: `init --database` makes the
// tables in an existing PostgreSQL database and names it in the connection
// include, and the demo site's pages come out byte for byte the same on both.
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <map>

#include "app/demo_fixture.h"
#include "app/instance.h"
#include "store/database.h"
#include "store/instance_identity.h"
#include "support/site_fixture.h"
#include "support/test_database.h"

namespace orvo::app {
namespace {

namespace fs = std::filesystem;
using orvo::testing::DemoInstance;
using orvo::testing::read_file;
using orvo::testing::TempDir;
using orvo::testing::TestDatabase;

class EnginesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (orvo::testing::test_pg_server().empty()) GTEST_SKIP() << "no ORVO_TEST_PG";
  }
};

TEST_F(EnginesTest, InitMakesTheSchemaInTheGivenDatabaseAndNamesIt) {
  TempDir dir;
  const TestDatabase pg(store::EngineKind::kPostgres, "");
  create_instance(dir.path() / "a", {.admin_password = "admin password", .database = pg.address()});
  const InstancePaths paths(dir.path() / "a");
  EXPECT_EQ(paths.db, pg.address());
  EXPECT_NE(read_file(paths.admin / "conn.asp").find("QXData=\"" + pg.address() + "\""),
            std::string::npos);
  EXPECT_FALSE(fs::exists(paths.data / "news.db"));
  EXPECT_EQ(store::Database::open(paths.db)
                .query("SELECT Purview FROM UserManage WHERE UserName = 'admin'")
                .field(0)
                .text(),
            "Admin");

  // A second site on the same database is refused before anything is made.
  EXPECT_THROW(create_instance(dir.path() / "b",
                               {.admin_password = "admin password", .database = pg.address()}),
               std::runtime_error);
  EXPECT_FALSE(fs::exists(dir.path() / "b"));
  for (const char* wrong : {"news.db", "postgresql://x@127.0.0.1:1/db\""})
    EXPECT_THROW(
        create_instance(dir.path() / "c", {.admin_password = "admin password", .database = wrong}),
        std::runtime_error)
        << wrong;
  EXPECT_FALSE(fs::exists(dir.path() / "c"));
}

// Every public file of an instance, the clock's times masked: the two sites
// are written a moment apart. Their connection includes and identities differ.
std::map<std::string, std::string> public_files(const fs::path& root) {
  const RE2 clock_time(
      "(Published Date:|Updated (?:<time>)?)[0-9]{4}-[0-9]{2}-[0-9]{2} "
      "[0-9:]{8}|(<lastBuildDate>)[^<]*");
  std::map<std::string, std::string> files;
  const fs::path site = root / "public";
  for (const auto& entry : fs::recursive_directory_iterator(site)) {
    if (!entry.is_regular_file() || entry.path().filename() == "conn.asp" ||
        entry.path() == store::identity_file(site))
      continue;
    std::string text = read_file(entry.path());
    RE2::GlobalReplace(&text, clock_time, "\\1\\2<time>");
    files.emplace(fs::relative(entry.path(), site).string(), std::move(text));
  }
  return files;
}

TEST_F(EnginesTest, TheDemoSitesPagesAreTheSameOnBothEngines) {
  const DemoInstance on_sqlite("news.example:8080", store::EngineKind::kSqlite);
  const DemoInstance on_pg("news.example:8080", store::EngineKind::kPostgres);
  const auto expected = public_files(on_sqlite.root());
  const auto found = public_files(on_pg.root());
  ASSERT_GT(expected.size(), 10u);
  for (const auto& [name, text] : expected) {
    const auto other = found.find(name);
    ASSERT_NE(other, found.end()) << name << " is missing on PostgreSQL";
    EXPECT_EQ(other->second, text) << name;
  }
  EXPECT_EQ(found.size(), expected.size());
}

}  // namespace
}  // namespace orvo::app
