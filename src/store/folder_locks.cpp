#include "store/folder_locks.h"

#include <memory>
#include <string>

namespace orvo::store {

namespace {

namespace fs = std::filesystem;

// Given up in the session that took it; a release that fails (a lost
// connection, which has dropped it already, or one a failed statement
// spoiled) keeps the connection from the next user, so that the lock goes
// with it when it closes instead of living on in the pool.
class AdvisoryLock final : public FolderLock::Held {
 public:
  AdvisoryLock(Database& db, std::int64_t key, bool exclusive)
      : db_(db), key_(key), exclusive_(exclusive) {}
  ~AdvisoryLock() override {
    try {
      db_.query(exclusive_ ? "SELECT pg_advisory_unlock(?)" : "SELECT pg_advisory_unlock_shared(?)",
                {key_});
    } catch (...) {
      db_.retire();
    }
  }

 private:
  Database& db_;
  std::int64_t key_;
  bool exclusive_;
};

}  // namespace

std::int64_t folder_lock_key(std::string_view relative) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : relative) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  return static_cast<std::int64_t>(hash);
}

std::string folder_lock_name(const fs::path& site_root, const fs::path& folder) {
  const fs::path root = fs::absolute(site_root).lexically_normal();
  const fs::path whole = fs::absolute(folder).lexically_normal();
  const fs::path below = whole.lexically_relative(root);
  std::string name =
      (below.empty() || *below.begin() == "..") ? whole.generic_string() : below.generic_string();
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  return name;
}

FolderLock lock_site_folder(Database& db, const FileStore& files, const fs::path& site_root,
                            const fs::path& folder, bool exclusive, std::source_location where) {
  if (db.dialect().kind() != EngineKind::kPostgres)
    return files.lock_folder(folder, exclusive, where);
  const std::int64_t key = folder_lock_key(folder_lock_name(site_root, folder));
  db.query(exclusive ? "SELECT pg_advisory_lock(?)" : "SELECT pg_advisory_lock_shared(?)", {key},
           where);
  return FolderLock(std::make_unique<AdvisoryLock>(db, key, exclusive));
}

}  // namespace orvo::store
