#include "store/folder_locks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

#include "support/site_fixture.h"
#include "support/test_database.h"

namespace orvo::store {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(FolderLockName, IsTheFolderBelowTheSiteRoot) {
  struct Case {
    fs::path root, folder;
    std::string name;
  };
  const Case cases[] = {
      {"/srv/site/public", "/srv/site/public/wire/20050301", "wire/20050301"},
      {"/srv/site/public/", "/srv/site/public/wire/20050301/", "wire/20050301"},
      {"/srv/site/public", "/srv/site/public/./wire/../news/20050301", "news/20050301"},
      // Another server mounting the site elsewhere names it alike.
      {"/mnt/nfs/public", "/mnt/nfs/public/wire/20050301", "wire/20050301"},
      {"/srv/site/public", "/elsewhere/20050301", "/elsewhere/20050301"},
  };
  for (const Case& c : cases) EXPECT_EQ(folder_lock_name(c.root, c.folder), c.name) << c.folder;
}

TEST(FolderLockKey, IsTheSameOnEveryServer) {
  // FNV-1a, 64 bits: fixed values, not the standard library's hash.
  EXPECT_EQ(folder_lock_key(""), static_cast<std::int64_t>(0xcbf29ce484222325ull));
  EXPECT_EQ(folder_lock_key("a"), static_cast<std::int64_t>(0xaf63dc4c8601ec8cull));
  EXPECT_NE(folder_lock_key("wire/20050301"), folder_lock_key("wire/20050302"));
}

// Whether another process's flock of `folder` would have to wait.
bool flock_taken(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return taken;
}

class FolderLocksTest : public ::testing::TestWithParam<EngineKind> {
 protected:
  void SetUp() override {
    if (GetParam() == EngineKind::kPostgres && testing::test_pg_server().empty())
      GTEST_SKIP() << "no PostgreSQL test server";
    place.emplace(GetParam(), dir.path() / "news.db");
    fs::create_directories(folder);
  }
  Database open() { return Database::open(place->address(), Database::Mode::kCreate); }
  // Whether another connection would wait for the folder's lock (`exclusive`).
  bool waits(Database& other, bool exclusive) {
    const std::int64_t key = folder_lock_key(folder_lock_name(root, folder));
    const bool got = other
                         .query(exclusive ? "SELECT pg_try_advisory_lock(?)"
                                          : "SELECT pg_try_advisory_lock_shared(?)",
                                {key})
                         .field(0)
                         .truth();
    if (got)
      other.query(
          exclusive ? "SELECT pg_advisory_unlock(?)" : "SELECT pg_advisory_unlock_shared(?)",
          {key});
    return !got;
  }

  testing::TempDir dir;
  std::optional<testing::TestDatabase> place;
  FileStore files;
  // A folder of this test's own: advisory locks are seen by every schema of
  // the test server, and so by other tests running at once.
  fs::path root = dir.path() / "public",
           folder = root / ("wire" + std::to_string(::getpid())) / "20050301";
};

TEST_P(FolderLocksTest, SharedLocksGoTogetherAndAnExclusiveOneAlone) {
  Database a = open(), b = open();
  if (GetParam() == EngineKind::kSqlite) {
    // One machine: the folder's own lock, which other processes see.
    {
      const FolderLock lock = lock_site_folder(a, files, root, folder, true);
      EXPECT_TRUE(flock_taken(folder));
    }
    EXPECT_FALSE(flock_taken(folder));
    return;
  }
  {
    const FolderLock one = lock_site_folder(a, files, root, folder, false);
    const FolderLock two = lock_site_folder(b, files, root, folder, false);
    EXPECT_FALSE(flock_taken(folder)) << "the lock is in the database, not on the folder";
    Database c = open();
    EXPECT_FALSE(waits(c, false));
    EXPECT_TRUE(waits(c, true));
  }
  {
    std::optional<FolderLock> alone;
    alone.emplace(lock_site_folder(a, files, root, folder, true));
    EXPECT_TRUE(waits(b, false));
    // Its own connection's write transaction, and its own page writes, do not wait for it.
    a.transaction(
        [&] { const FolderLock again = lock_site_folder(a, files, root, folder, false); });
    // A shared lock asked for meanwhile is given once the exclusive one goes.
    std::promise<void> asked;
    auto writer = std::async(std::launch::async, [&] {
      asked.set_value();
      const FolderLock shared = lock_site_folder(b, files, root, folder, false);
    });
    asked.get_future().wait();
    EXPECT_EQ(writer.wait_for(200ms), std::future_status::timeout);
    alone.reset();
    writer.get();
  }
  EXPECT_FALSE(waits(b, true));
  EXPECT_TRUE(a.reusable());
}

TEST_P(FolderLocksTest, ALockThatCannotBeGivenUpKeepsItsConnectionFromThePool) {
  if (GetParam() == EngineKind::kSqlite) GTEST_SKIP() << "a folder's own lock goes with its file";
  Database a = open(), b = open();
  // Released inside a transaction that a failed statement spoiled.
  EXPECT_ANY_THROW(a.transaction([&] {
    const FolderLock lock = lock_site_folder(a, files, root, folder, true);
    a.execute("SELECT no_such_column FROM no_such_table");
  }));
  EXPECT_FALSE(a.reusable());
  EXPECT_TRUE(waits(b, false)) << "held until the connection closes";
  { Database gone = std::move(a); }
  // The server lets the lock go once it has seen the connection end, a moment later.
  bool held = true;
  for (int i = 0; i < 200 && held; ++i) {
    held = waits(b, true);
    if (held) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(held);
}

INSTANTIATE_TEST_SUITE_P(Engines, FolderLocksTest,
                         ::testing::Values(EngineKind::kSqlite, EngineKind::kPostgres),
                         testing::EngineName());

}  // namespace
}  // namespace orvo::store
