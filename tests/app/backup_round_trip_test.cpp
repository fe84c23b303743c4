// A backup of a served demo site restored into a new instance on the same
// engine: the same files, the same articles, and `orvopro serve` on the
// restored folder serves the site as it was and takes a log-in.
#include <gtest/gtest.h>
#include <httplib.h>

#include "app/backup.h"
#include "app/backup_support.h"
#include "app/instance.h"
#include "app/restore.h"
#include "child_process.h"
#include "store/database.h"
#include "support/site_fixture.h"
#include "support/test_database.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPassword = "backup password";

std::vector<std::string> titles(const std::string& address) {
  store::Database db = store::Database::open(address);
  std::vector<std::string> out;
  for (store::Cursor c = db.query("SELECT Title FROM News ORDER BY NewsID"); !c.eof(); c.next())
    out.push_back(c.field(0).text());
  return out;
}

class BackupRoundTrip : public ::testing::TestWithParam<store::EngineKind> {
 protected:
  void SetUp() override {
    if (GetParam() == store::EngineKind::kPostgres && test_pg_server().empty())
      GTEST_SKIP() << "no ORVO_TEST_PG";
  }
};

TEST_P(BackupRoundTrip, TheRestoredInstanceHoldsTheSameSiteAndServesIt) {
  TempDir dir;
  TestDatabase place(GetParam(), dir.path() / "site" / "data" / "news.db");
  app::create_instance(dir.path() / "site",
                       {.admin_password = kPassword, .demo = true, .database = place.for_init()});
  const app::InstancePaths original(dir.path() / "site");
  fs::create_directories(original.site_root / "UploadFiles" / "2027");
  write_file(original.site_root / "UploadFiles" / "2027" / "photo one.jpg", std::string(5000, 'j'));

  const fs::path archive = dir.path() / "site.tar.gz";
  const app::Manifest made = app::backup_instance(original.root, archive);
  EXPECT_EQ(made.engine, GetParam() == store::EngineKind::kSqlite ? "sqlite" : "postgresql");
  EXPECT_EQ(made.version, app::program_version());
  EXPECT_TRUE(made.files.contains("public/UploadFiles/2027/photo one.jpg"));
  EXPECT_TRUE(
      made.folders.contains("public/UploadFiles/remote"));  // empty, but the engine needs it
  // Only the archive is left beside it: the work folder went.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);

  RestoreTarget target(GetParam(), schema_of(original.db));
  const fs::path copy_dir = dir.path() / "copy";
  const app::Manifest read = app::restore_instance(archive, copy_dir, {target.address()});
  EXPECT_EQ(read.files.size(), made.files.size());
  const app::InstancePaths copy(copy_dir);

  // The include names the new database; every other file is as it was.
  const std::vector<std::string> apart = {"data/news.db", "data/news.db-wal", "data/news.db-shm",
                                          "admin/conn.asp"};
  EXPECT_EQ(files_below(copy.site_root, apart), files_below(original.site_root, apart));
  EXPECT_EQ(titles(copy.db), titles(original.db));
  EXPECT_FALSE(titles(copy.db).empty());
  if (GetParam() == store::EngineKind::kPostgres) {
    EXPECT_EQ(copy.db, target.address());
  }
  EXPECT_TRUE(fs::is_empty(copy.site_root / "UploadFiles" / "remote"));

  const int port = bench::free_port();
  bench::Child served(
      {ORVOPRO_PROGRAM, "serve", copy.root.string(), "--port", std::to_string(port), "--jobs", "1"},
      dir.path() / "serve.log");
  ASSERT_TRUE(bench::wait_for_port(port, std::chrono::seconds(30)));
  httplib::Client client("127.0.0.1", port);
  auto index = client.Get("/index.htm");
  ASSERT_TRUE(index);
  EXPECT_EQ(index->status, 200);
  EXPECT_EQ(index->body, read_file(original.site_root / "index.htm"));
  auto login = client.Post("/admin/login",
                           httplib::Params{{"UserName", "admin"}, {"UserPassword", kPassword}});
  ASSERT_TRUE(login);
  EXPECT_EQ(login->status, 302);
  served.stop();
}

TEST_P(BackupRoundTrip, ABackupIntoAFolderThatCannotTakeItLeavesNoTarget) {
  TempDir dir;
  TestDatabase place(GetParam(), dir.path() / "site" / "data" / "news.db");
  app::create_instance(dir.path() / "site",
                       {.admin_password = kPassword, .database = place.for_init()});
  // A target that is a folder: the rename at the end fails, after the archive is whole.
  const fs::path target = dir.path() / "taken";
  fs::create_directories(target / "inside");
  EXPECT_ANY_THROW(app::backup_instance(dir.path() / "site", target));
  EXPECT_TRUE(fs::is_directory(target / "inside"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
  EXPECT_THROW(app::backup_instance(dir.path() / "nothing", dir.path() / "x.tar.gz"),
               std::runtime_error);
  EXPECT_FALSE(fs::exists(dir.path() / "x.tar.gz"));
  EXPECT_THROW(app::backup_instance(dir.path() / "site", dir.path() / "site/public/b.tar.gz"),
               std::runtime_error);
  EXPECT_FALSE(fs::exists(dir.path() / "site/public/b.tar.gz"));
  // A name a restore would refuse stops the backup, naming the file.
  write_file(dir.path() / "site/public/odd\nname.htm", "x");
  EXPECT_THROW(app::backup_instance(dir.path() / "site", dir.path() / "y.tar.gz"),
               std::runtime_error);
  EXPECT_FALSE(fs::exists(dir.path() / "y.tar.gz"));
}

INSTANTIATE_TEST_SUITE_P(Engines, BackupRoundTrip,
                         ::testing::Values(store::EngineKind::kSqlite,
                                           store::EngineKind::kPostgres),
                         EngineName{});

}  // namespace
}  // namespace orvo::testing
