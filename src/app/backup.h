// `orvopro backup DIR TARGET`: one archive of the instance in DIR, consistent
// while `orvopro serve` keeps running on it.
//
// The archive (backup_archive.h) holds
//   data/news.db            SQLite: a copy made by the online backup interface
//   database.sql            PostgreSQL: pg_dump of the site's schema
//   data/...                the event logs and whatever else data/ holds, but
//                           the live database files
//   public/...              the whole site tree: pages, uploads, templates,
//                           language files, the admin assets, the instance id
//   manifest.txt            last: each member's path, size and SHA-256, the
//                           program's version, the engine, the time
// The database is copied first, so every change acknowledged before the
// backup began is in it; pages and uploads follow.
#pragma once

#include <filesystem>

#include "app/backup_manifest.h"

namespace orvo::app {

// Writes the archive to a temporary file beside `target` and renames it to
// `target` once whole, so a failed backup leaves no `target` behind (an
// existing one is replaced only by a whole new one). Throws when `dir` holds
// no instance, the database cannot be copied (pg_dump missing or failing),
// or a file cannot be read or written. Returns the manifest written.
Manifest backup_instance(const std::filesystem::path& dir, const std::filesystem::path& target);

}  // namespace orvo::app
