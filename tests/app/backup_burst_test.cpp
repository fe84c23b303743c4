// A backup taken while editors keep adding articles through the real
// administration page of a served instance: the restored instance holds every
// article whose add was answered before the backup began, with its page, and
// its database passes its integrity check.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "app/backup.h"
#include "app/backup_support.h"
#include "app/restore.h"
#include "child_process.h"
#include "e2e/server_process.h"
#include "store/database.h"
#include "store/sqlite_backup.h"
#include "support/served_instance.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPassword = "burst password";
// One login and one thread per editor. Editors 0 and 2 post to CategoryID 2 and editors 1 and 3 to
// CategoryID 1, so each category has two writers at once.
constexpr int kEditors = 4;

// SQLite's own check, or on PostgreSQL amcheck over every B-tree index of the schema.
std::string integrity_of(const std::string& address, const std::string& schema) {
  if (!store::is_postgres_address(address)) return store::sqlite_integrity(address);
  store::Database db = store::Database::open(address);
  // The query below calls the function as public.bt_index_check, so the extension has to be in
  // that schema. A freshly restored database need not have it yet.
  db.execute_script("CREATE EXTENSION IF NOT EXISTS amcheck WITH SCHEMA public");
  long checked = 0;
  // bt_index_check returns nothing useful and raises an error on a damaged index, so damage shows
  // up as a failing query and not as a row. Each row that does come back stands for one index that
  // passed. The argument true also checks that every table row has its index entry.
  for (store::Cursor c =
           db.query("SELECT public.bt_index_check(c.oid, true) IS NULL FROM pg_index i "
                    "JOIN pg_class c ON c.oid = i.indexrelid JOIN pg_am am ON am.oid = c.relam "
                    "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE am.amname = 'btree' AND "
                    "n.nspname = ?",
                    {schema});
       !c.eof(); c.next())
    ++checked;
  // No rows would mean that the schema name matched nothing, and then nothing was verified. A
  // different string makes the caller's comparison with "ok" fail instead of passing on an empty
  // check.
  return checked > 0 ? "ok" : "no index checked";
}

// Editors adding articles through `client`'s server while `backup` runs in
// the middle; the titles whose add was answered before it began.
std::vector<std::string> answered_before(const std::function<httplib::Client()>& client,
                                         const std::vector<std::string>& cookies,
                                         const std::function<void()>& backup) {
  // Guards the answered list, which the editor threads append to while this thread counts and
  // copies it.
  std::mutex mutex;
  std::vector<std::string> answered;
  // Read by the editors without the mutex, hence atomic.
  std::atomic<bool> going{true};
  std::vector<std::thread> editors;
  // The index is captured by value because the loop changes it while threads start. Everything
  // else is captured by reference, which holds because the threads are joined before this function
  // returns.
  for (size_t e = 0; e < cookies.size(); ++e)
    editors.emplace_back([&, e] {
      httplib::Client c = client();
      for (int n = 0; going; ++n) {
        // Editor and round make the title unique, such as "Burst 2-7", so that the restored
        // database can be searched by title alone.
        const std::string title = "Burst " + std::to_string(e) + "-" + std::to_string(n);
        auto res = c.Post("/admin/news/NewsSave.asp", {{"Cookie", cookies[e]}},
                          httplib::Params{{"result", "ADD"},
                                          {"CategoryID", e % 2 ? "1" : "2"},
                                          {"CategoryName", e % 2 ? "News" : "Sports"},
                                          {"Title", title},
                                          {"Content", "<p>" + std::string(1500, 'b') + "</p>"},
                                          {"Auditing", "1"}});
        // A title counts once the success text has come back. A request that fails or is refused
        // adds nothing, so the list never claims an article the server did not confirm.
        if (res && res->body.find("The article has been added.") != std::string::npos) {
          std::lock_guard lock(mutex);
          answered.push_back(title);
        }
      }
    });
  auto answered_count = [&] {
    std::lock_guard lock(mutex);
    return answered.size();
  };
  while (answered_count() < 30) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::vector<std::string> before;
  {
    // The copy is taken before the backup starts and holds at least 30 titles. Articles added
    // during the backup may or may not be in the archive, so they are left out of what is checked.
    std::lock_guard lock(mutex);
    before = answered;
  }
  backup();
  // The editors went on meanwhile; a few more adds after it show the server
  // was not left stuck by the copy.
  const size_t after = answered_count();
  while (answered_count() < after + 10) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Each editor finishes the request it is in and then leaves its loop. The joins must come before
  // the return, since the threads still use the locals above.
  going = false;
  for (std::thread& t : editors) t.join();
  return before;
}

// Restores `archive` beside the instance at `original` and checks it.
void expect_restored_with(const fs::path& archive, const app::InstancePaths& original,
                          const std::vector<std::string>& titles) {
  // The target's search_path has to name the schema the original used, or the restored tables
  // would not be found under their plain names. For SQLite this is "".
  const std::string schema = schema_of(original.db);
  RestoreTarget target(suite_engine(), schema);
  const fs::path copy_dir = original.root.parent_path() / "copy";
  app::restore_instance(archive, copy_dir, {target.address()});
  const app::InstancePaths copy(copy_dir);
  EXPECT_EQ(integrity_of(copy.db, schema), "ok");
  store::Database db = store::Database::open(copy.db);
  for (const std::string& title : titles) {
    store::Cursor c =
        db.query("SELECT CategoryID, DatePath, FileName FROM News WHERE Title = ?", {title});
    // Stops at the first missing title, because the lines below read fields of the row.
    ASSERT_FALSE(c.eof()) << title << " is missing from the restored database";
    // The editors' chains are one category each.
    const std::string folder = db.query("SELECT CategoryPath FROM Category WHERE CategoryID = ?",
                                        {std::stoll(c.field(0).text())})
                                   .field(0)
                                   .text();
    // The page path is put together from the restored row: category folder, DatePath, then
    // FileName with ".htm". A row without its page fails here.
    EXPECT_TRUE(
        fs::exists(copy.site_root / folder / c.field(1).text() / (c.field(2).text() + ".htm")))
        << title;
  }
}

// Here the server and the backup share one process, and the backup is a direct call from the
// test's thread.
TEST(BackupBurst, EveryAddAnsweredBeforeTheBackupBeganIsInTheRestoredInstance) {
  ServedInstance site({.admin_password = kPassword, .demo = true});
  std::vector<std::string> cookies;
  for (int e = 0; e < kEditors; ++e) cookies.push_back(site.log_in("admin", kPassword));
  const fs::path archive = site.paths().root.parent_path() / "burst.tar.gz";
  const std::vector<std::string> before =
      answered_before([&] { return site.client(); }, cookies,
                      [&] { app::backup_instance(site.paths().root, archive); });
  expect_restored_with(archive, site.paths(), before);
}

// Here the server and the backup are separate processes, so the backup cannot rely on locks or
// state held in the server's memory.
TEST(BackupBurst, TheProgramsBackupOfARunningServeHoldsEveryAnsweredAdd) {
  TempDir dir;
  TestDatabase place(suite_engine(), dir.path() / "site" / "data" / "news.db");
  app::create_instance(dir.path() / "site",
                       {.admin_password = kPassword, .demo = true, .database = place.for_init()});
  const app::InstancePaths paths(dir.path() / "site");
  ServerProcess served(paths.root, {"--jobs", "1"}, "serve");
  std::vector<std::string> cookies;
  for (int e = 0; e < kEditors; ++e) cookies.push_back(served.log_in("admin", kPassword));
  const fs::path archive = dir.path() / "burst.tar.gz";
  const std::vector<std::string> before = answered_before(
      [&] { return served.client(); }, cookies,
      [&] {
        bench::Child backup({ORVOPRO_PROGRAM, "backup", paths.root.string(), archive.string()},
                            dir.path() / "backup.log");
        // A failed assertion leaves just this lambda, so the editors are still stopped and joined
        // afterwards. The log text tells why the program failed.
        ASSERT_EQ(backup.wait(), 0) << read_file(dir.path() / "backup.log");
      });
  expect_restored_with(archive, paths, before);
}

}  // namespace
}  // namespace orvo::testing
