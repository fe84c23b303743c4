// `orvopro restore TARGET DIR`: a new instance in DIR made of the archive
// TARGET that `orvopro backup` wrote (backup.h says what it holds).
//
// Every member is unpacked into a work folder beside DIR and checked against
// the manifest before anything is used: a member whose size or SHA-256
// differs, one the manifest names but the archive lacks, or one the archive
// holds but the manifest does not name, refuses the whole archive with the
// member's path. Member paths are plain relative names below data/ or
// public/ (or database.sql); an absolute path, "..", a link, a device or any
// other kind of member is refused, so no archive writes outside DIR. Only
// when all is sound is the database restored and the folder renamed to DIR.
#pragma once

#include <filesystem>
#include <string>

#include "app/backup_manifest.h"

namespace orvo::app {

struct RestoreOptions {
  // For a PostgreSQL backup: the postgresql:// address of the database to
  // restore into, whose schema of the backup must hold no table yet; its
  // search_path must name that schema. Empty for a SQLite backup.
  std::string database{};
};

// Throws, leaving DIR as it was, when DIR exists and is not empty, the
// archive is damaged or hostile as above, the engine's needs are not met
// (no --database for PostgreSQL, a database that is not empty, psql
// missing or failing) or the restored SQLite file fails its integrity check.
Manifest restore_instance(const std::filesystem::path& archive, const std::filesystem::path& dir,
                          const RestoreOptions& options);

}  // namespace orvo::app
