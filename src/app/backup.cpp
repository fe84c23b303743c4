#include "app/backup.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <stdexcept>

#include "app/backup_archive.h"
#include "app/instance.h"
#include "app/pg_tools.h"
#include "app/temp_folder.h"
#include "store/database.h"
#include "store/file_store.h"
#include "store/sqlite_backup.h"

namespace orvo::app {

namespace fs = std::filesystem;

namespace {

std::string utc_now() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

// A page being written by the server: it is renamed to its real name when
// whole, and that name is what a restore needs.
bool temporary_file(const std::string& name) {
  return name.starts_with(".") && name.find(store::kTempMarker) != std::string::npos;
}

// The live database: its copy goes in instead.
bool live_database_file(const fs::path& file, const fs::path& db) {
  if (db.empty()) return false;
  const std::string name = fs::weakly_canonical(file).string(), base = db.string();
  return name == base || name == base + "-wal" || name == base + "-shm" ||
         name == base + "-journal";
}

void add_tree(ArchiveWriter& archive, Manifest& manifest, const fs::path& root,
              const std::string& top, const fs::path& skip_db) {
  const fs::path folder = root / top;
  if (!fs::is_directory(folder)) return;
  archive.add_folder(top);
  manifest.folders.insert(top);
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::end(it); ++it) {
    const std::string member = it->path().lexically_relative(root).generic_string();
    // A restore refuses such a name: better the operator hears of it now.
    if (!plain_member_path(member))
      throw std::runtime_error(it->path().string() +
                               " has a name that cannot go into a backup (a control character "
                               "or the like): rename it");
    if (!it->is_symlink() && it->is_directory()) {
      archive.add_folder(member);
      manifest.folders.insert(member);
      continue;
    }
    // Links are left out: a restore makes none, so none can point away.
    if (it->is_symlink() || !it->is_regular_file()) continue;
    const fs::path& file = it->path();
    if (temporary_file(file.filename().string()) || live_database_file(file, skip_db)) continue;
    try {
      manifest.files[member] = archive.add_file(member, file);
    } catch (const std::runtime_error&) {
      // Removed between the listing and the copy (a page the server dropped):
      // the site no longer has it.
      if (fs::exists(file)) throw;
    }
  }
}

std::string current_schema(const std::string& address) {
  store::Database db = store::Database::open(address);
  return db.query("SELECT current_schema()").field(0).text();
}

}  // namespace

Manifest backup_instance(const fs::path& dir, const fs::path& target) {
  const InstancePaths paths(dir);
  if (!fs::exists(paths.admin / "conn.asp"))
    throw std::runtime_error(paths.root.string() + " holds no instance (no public/admin/conn.asp)");
  // An archive inside the tree it copies would copy itself.
  const std::string root = fs::weakly_canonical(paths.root).string() + "/";
  if (fs::weakly_canonical(fs::absolute(target)).string().starts_with(root))
    throw std::runtime_error("the archive " + target.string() + " must be outside the instance " +
                             paths.root.string());
  const bool pg = store::is_postgres_address(paths.db);
  const fs::path place = fs::absolute(target).parent_path();
  TempFolder work(place, "." + target.filename().string() + ".work");
  const fs::path partial = work.path() / "archive.tar.gz";

  Manifest manifest;
  manifest.version = program_version();
  manifest.engine = pg ? "postgresql" : "sqlite";
  manifest.time = utc_now();
  ArchiveWriter archive(partial);
  if (pg) {
    manifest.schema = current_schema(paths.db);
    if (manifest.schema.empty())
      throw std::runtime_error("the database " + store::shown_address(paths.db) +
                               " has no current schema");
    const fs::path dump = work.path() / "database.sql";
    dump_schema(paths.db, manifest.schema, dump);
    manifest.files["database.sql"] = archive.add_file("database.sql", dump);
  } else {
    const fs::path copy = work.path() / "news.db";
    store::copy_sqlite_online(paths.db, copy);
    manifest.files["data/news.db"] = archive.add_file("data/news.db", copy);
  }
  add_tree(archive, manifest, paths.root, "data", pg ? fs::path() : fs::weakly_canonical(paths.db));
  add_tree(archive, manifest, paths.root, "public", {});
  archive.add_text(kManifestName, manifest_text(manifest));
  archive.finish();
  sync_file(partial);
  // The rename is the last step: before it, `target` is untouched.
  fs::rename(partial, target);
  return manifest;
}

}  // namespace orvo::app
