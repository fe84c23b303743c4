#include "store/sqlite_backup.h"

#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace orvo::store {

namespace {

namespace fs = std::filesystem;

// 256 pages of 4 KiB: a millisecond or so of the source's read lock a step.
constexpr int kPagesPerStep = 256;
constexpr auto kPauseBetweenSteps = std::chrono::milliseconds(2);
// Restarts after which the rest goes in one step instead.
constexpr int kRestartsBeforeOneStep = 20;

struct CloseDb {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DbHandle = std::unique_ptr<sqlite3, CloseDb>;

[[noreturn]] void fail(const std::string& what, const fs::path& file, sqlite3* db) {
  throw std::runtime_error(what + " " + file.string() + ": " +
                           (db ? sqlite3_errmsg(db) : "out of memory"));
}

DbHandle open_file(const fs::path& file, int flags) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
  DbHandle db(raw);
  if (rc != SQLITE_OK) fail("cannot open the database", file, raw);
  // The live server's writers hold the lock for short spells only.
  sqlite3_busy_timeout(raw, 10'000);
  return db;
}

}  // namespace

void copy_sqlite_online(const fs::path& from, const fs::path& to) {
  DbHandle source = open_file(from, SQLITE_OPEN_READONLY);
  std::error_code ignored;
  fs::remove(to, ignored);
  DbHandle target = open_file(to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  std::unique_ptr<sqlite3_backup, int (*)(sqlite3_backup*)> copy(
      sqlite3_backup_init(target.get(), "main", source.get(), "main"), sqlite3_backup_finish);
  if (!copy) fail("cannot start the copy into", to, target.get());
  int restarts = 0;
  int last_remaining = -1;
  for (;;) {
    const int pages = restarts >= kRestartsBeforeOneStep ? -1 : kPagesPerStep;
    const int rc = sqlite3_backup_step(copy.get(), pages);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_OK && rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
      fail("copying the database", from, target.get());
    // A write to the source between steps starts the copy over: seen as
    // more pages remaining than after the step before.
    const int remaining = sqlite3_backup_remaining(copy.get());
    if (last_remaining >= 0 && remaining > last_remaining) ++restarts;
    last_remaining = remaining;
    std::this_thread::sleep_for(kPauseBetweenSteps);
  }
  const int rc = sqlite3_backup_finish(copy.release());
  if (rc != SQLITE_OK) fail("finishing the copy into", to, target.get());
  // The copy stands alone: no write-ahead log beside it.
  if (sqlite3_exec(target.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) !=
      SQLITE_OK)
    fail("closing the copy", to, target.get());
}

std::string sqlite_integrity(const fs::path& file) {
  DbHandle db = open_file(file, SQLITE_OPEN_READONLY);
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db.get(), "PRAGMA integrity_check", -1, &raw, nullptr) != SQLITE_OK)
    fail("cannot check", file, db.get());
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
  std::string verdict;
  while (sqlite3_step(raw) == SQLITE_ROW) {
    if (!verdict.empty()) verdict += "; ";
    verdict += reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
  }
  return verdict;
}

}  // namespace orvo::store
