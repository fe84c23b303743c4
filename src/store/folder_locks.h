// The site's folder locks (see `FolderLock`) where every server that writes
// the folders sees them.
//
// On SQLite the site has one server, and the lock is the folder's own
// (flock). On PostgreSQL several servers may share the database and a
// network site folder, on which a folder lock holds only on one machine: the
// lock is then an advisory lock of the database, keyed by `folder_lock_key`
// of the folder's path below the site root (so that servers that mount the
// site in different places agree), shared or exclusive as asked. It is a
// session lock of the caller's own connection `db`: that connection's write
// transaction never waits for it, and a wait between two servers' requests
// is one the database sees whole (and breaks, should it close a circle).
// `db` must outlive the lock.
#pragma once

#include <cstdint>
#include <filesystem>
#include <source_location>
#include <string_view>

#include "store/database.h"
#include "store/file_store.h"

namespace orvo::store {

// A stable 64-bit hash (FNV-1a) of `relative`, the same on every server.
std::int64_t folder_lock_key(std::string_view relative);

// `folder` below `site_root`, "/"-separated, without a trailing "/"; the
// folder's whole path when it is not below the root.
std::string folder_lock_name(const std::filesystem::path& site_root,
                             const std::filesystem::path& folder);

// Waits for the lock on `folder`: `exclusive` to take files out, else shared.
FolderLock lock_site_folder(Database& db, const FileStore& files,
                            const std::filesystem::path& site_root,
                            const std::filesystem::path& folder, bool exclusive,
                            std::source_location where = std::source_location::current());

}  // namespace orvo::store
