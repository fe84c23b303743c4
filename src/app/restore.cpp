/*
 * Turns a backup archive into a new instance folder, working in a staging folder beside the target
 * until the final rename. unpack writes the members and hashes them as they pass, parse_manifest
 * reads the manifest kept in memory, and check_against compares the two. The manifest's engine
 * then decides: a SQLite file is checked where it lies, a PostgreSQL dump is loaded into the
 * database the caller names. That load comes after the archive checks and before the rename, which
 * makes the instance appear. Failures travel as exceptions, and restore_instance catches none.
 */
#include "app/restore.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <set>
#include <stdexcept>

#include "app/backup_archive.h"
#include "app/instance.h"
#include "app/pg_tools.h"
#include "app/temp_folder.h"
#include "site/plain_name.h"
#include "store/database.h"
#include "store/seed.h"
#include "store/sqlite_backup.h"

namespace orvo::app {

namespace fs = std::filesystem;

namespace {

// 64 << 20 is 67,108,864 bytes (64 MiB). The manifest is gathered in a string, so its size is
// bounded before it is read.
constexpr std::int64_t kLargestManifest = 64 << 20;

// Plain names joined by "/", below one of the tops a backup writes.
void check_member_path(const std::string& path) {
  std::string_view rest = path;
  if (rest.ends_with('/')) rest.remove_suffix(1);  // a folder's own entry
  if (rest == kManifestName || rest == "database.sql") return;
  // The slash in the prefix matters: "data/news.db" passes, "database/x" does not. The bare names
  // serve the folders' own entries, as "data/" has become "data" by now.
  if (!rest.starts_with("data/") && !rest.starts_with("public/") && rest != "data" &&
      rest != "public")
    throw std::runtime_error("the archive's member " + path +
                             " is not below data/ or public/: refused");
  if (!plain_member_path(rest))
    throw std::runtime_error("the archive's member " + path +
                             " is not a plain relative path: refused");
}

// What unpack found, for check_against to hold against the manifest. The manifest itself stays out
// of `files`, where it would be reported as a member it does not name.
struct Unpacked {
  std::map<std::string, ManifestFile> files;
  std::set<std::string> folders;
  std::string manifest;
  bool has_manifest = false;
};

// Streams the reader's current member into a new file and fills `seen` from the same chunks, so
// size and hash describe the content that arrived, not what the archive's header claims. `seen`
// must start at size zero.
void write_member(ArchiveReader& reader, const std::string& member, const fs::path& file,
                  ManifestFile& seen) {
  fs::create_directories(file.parent_path());
  // O_EXCL: a member named twice is refused instead of overwriting the first;
  // O_NOFOLLOW: never a link, though the restore makes none.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("the archive holds " + member + " twice: refused");
  Sha256 sum;
  try {
    reader.read([&](const char* data, std::size_t size) {
      sum.add(data, size);
      seen.size += size;
      if (::write(fd, data, size) != static_cast<ssize_t>(size))
        throw std::runtime_error("cannot write " + file.string());
    });
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  seen.sha256 = sum.hex();
}

Unpacked unpack(const fs::path& archive, const fs::path& into) {
  ArchiveReader reader(archive);
  Unpacked out;
  ArchiveMember member;
  while (reader.next(member)) {
    // Must come before the first join with `into`: joining an absolute path with `/` drops the
    // left side, so "/etc/x" would land outside the staging folder.
    check_member_path(member.path);
    if (member.folder) {
      std::string path = member.path;
      // check_against looks folders up by exact name, so "public/admin/" is stored as
      // "public/admin".
      if (path.ends_with('/')) path.pop_back();
      fs::create_directories(into / path);
      out.folders.insert(path);
      continue;
    }
    if (!member.regular)
      throw std::runtime_error("the archive's member " + member.path +
                               " is a link or a special file: refused");
    if (member.path == kManifestName) {
      if (out.has_manifest) throw std::runtime_error("the archive holds two manifests: refused");
      if (member.size > kLargestManifest) throw std::runtime_error("the manifest is too large");
      reader.read([&](const char* data, std::size_t size) { out.manifest.append(data, size); });
      out.has_manifest = true;
      continue;
    }
    if (out.files.contains(member.path))
      throw std::runtime_error("the archive holds " + member.path + " twice: refused");
    // operator[] creates the entry that write_member fills, so the duplicate test has to come
    // first: afterwards the name is present.
    write_member(reader, member.path, into / member.path, out.files[member.path]);
  }
  if (!out.has_manifest)
    throw std::runtime_error("the archive holds no " + std::string(kManifestName) +
                             ": not a backup, or cut short");
  return out;
}

// Every difference between what the archive held and what its manifest says.
void check_against(const Manifest& manifest, const Unpacked& unpacked) {
  // Problems are gathered and thrown as one message, so a single run lists them together. A file
  // wanted at 100 bytes that unpacked to 90 gives one "damaged" line, whatever its hash.
  std::string problems;
  for (const auto& [path, want] : manifest.files) {
    const auto got = unpacked.files.find(path);
    if (got == unpacked.files.end())
      problems += "\n  " + path + ": named by the manifest, missing from the archive";
    else if (got->second.size != want.size || got->second.sha256 != want.sha256)
      problems += "\n  " + path + ": damaged (its size or SHA-256 differs from the manifest's)";
  }
  for (const auto& [path, got] : unpacked.files)
    if (!manifest.files.contains(path))
      problems += "\n  " + path + ": in the archive but not in its manifest";
  for (const std::string& path : manifest.folders)
    if (!unpacked.folders.contains(path))
      problems += "\n  " + path + "/: named by the manifest, missing from the archive";
  if (!problems.empty()) throw std::runtime_error("the archive is refused:" + problems);
}

void write_text(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  // Flushing here brings a late write error, such as a full disk, to the surface; the destructor
  // would close the stream silently.
  if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

// The dump makes its schema; a schema already there (empty) is used as it is.
fs::path without_schema_creation(const fs::path& dump, const std::string& schema) {
  const fs::path edited = dump.string() + ".restore";
  std::ifstream in(dump, std::ios::binary);
  std::ofstream out(edited, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("CREATE SCHEMA ") && line.ends_with(";") &&
        line.find(schema) != std::string::npos)
      continue;
    out << line << '\n';
  }
  if (!out.flush()) throw std::runtime_error("cannot write " + edited.string());
  return edited;
}

void restore_postgres(const Manifest& manifest, const fs::path& staging,
                      const std::string& address) {
  if (address.empty())
    throw std::runtime_error(
        "the backup holds a PostgreSQL database: name the empty database to restore it into "
        "with --database postgresql://...");
  if (!store::is_postgres_address(address) || address.find_first_of("\"\r\n") != std::string::npos)
    throw std::runtime_error("--database takes a postgresql:// address without quotes");
  const std::string shown = store::shown_address(address);
  fs::path dump = staging / "database.sql";
  {
    store::Database db = store::Database::open(address);
    // Checked here and not again: a database that another restore or init
    // fills at the same moment makes the dump's first CREATE fail instead.
    const long tables =
        db.query(
              "SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
              "WHERE n.nspname = ? AND c.relkind IN ('r', 'p', 'v', 'm', 'S')",
              {manifest.schema})
            .field(0)
            .integer();
    // The kinds counted above are tables, partitioned tables, views, materialized views and
    // sequences. A schema that does not exist yet joins no rows and counts 0, so it passes.
    if (tables > 0)
      throw std::runtime_error("the database " + shown + " is not empty: its schema " +
                               manifest.schema + " holds tables");
    // A schema can exist and be empty; the dump's own CREATE SCHEMA would then fail, so an edited
    // copy is run instead.
    const bool schema_there =
        !db.query("SELECT 1 FROM pg_namespace WHERE nspname = ?", {manifest.schema}).eof();
    if (schema_there) dump = without_schema_creation(dump, manifest.schema);
    // The search index's operator classes; the dump of one schema leaves
    // the extension out.
    db.execute_script("CREATE EXTENSION IF NOT EXISTS pg_trgm WITH SCHEMA public");
  }
  run_sql_file(address, dump);
  // Opened with the address the instance will use, so that its search_path applies. The dump is
  // loaded by now, and nothing here takes the tables out again if this test throws.
  store::Database restored = store::Database::open(address);
  if (!store::seed::holds_settings(restored))
    throw std::runtime_error("the site's tables went into the schema " + manifest.schema + " of " +
                             shown +
                             ", which the address's search_path does not name (add "
                             "?options=-csearch_path%3D" +
                             manifest.schema + ")");
}

void check_empty_target(const fs::path& dir) {
  if (fs::exists(dir) && !(fs::is_directory(dir) && fs::is_empty(dir)))
    throw std::runtime_error(dir.string() +
                             " exists and is not empty: restore makes a new instance");
}

}  // namespace

Manifest restore_instance(const fs::path& archive, const fs::path& dir,
                          const RestoreOptions& options) {
  check_empty_target(dir);
  // Staging has to share a file system with DIR, since rename cannot cross one. With DIR "site"
  // given in /srv, `place` is /srv; without fs::absolute, "site" would have an empty parent.
  const fs::path place = fs::absolute(dir).lexically_normal().parent_path();
  fs::create_directories(place);
  TempFolder staging(place,
                     "." + fs::absolute(dir).lexically_normal().filename().string() + ".restore");
  const Unpacked unpacked = unpack(archive, staging.path());
  const Manifest manifest = parse_manifest(unpacked.manifest);
  check_against(manifest, unpacked);

  // write_text below replaces this whole file, so the connection the backup was made with does not
  // carry over.
  const fs::path include = staging.path() / "public" / "admin" / "conn.asp";
  if (!fs::exists(include)) throw std::runtime_error("the archive holds no public/admin/conn.asp");
  // Any engine other than "sqlite" takes the PostgreSQL branch.
  if (manifest.engine == "sqlite") {
    if (!options.database.empty())
      throw std::runtime_error(
          "the backup holds a SQLite database, restored as data/news.db: "
          "leave out --database");
    const fs::path db = staging.path() / "data" / "news.db";
    if (!fs::exists(db)) throw std::runtime_error("the archive holds no data/news.db");
    // Matching hashes show only that the file is the one the manifest describes; this asks SQLite
    // whether the database inside is sound.
    if (const std::string verdict = store::sqlite_integrity(db); verdict != "ok")
      throw std::runtime_error("the archive's data/news.db fails its integrity check: " + verdict);
    write_text(include, connection_include(""));
  } else {
    restore_postgres(manifest, staging.path(), options.database);
    // The dump must not end up in the finished instance. The edited copy exists only if the schema
    // was already there; fs::remove returns false for a missing file and does not throw.
    fs::remove(staging.path() / "database.sql");
    fs::remove(staging.path() / "database.sql.restore");
    write_text(include, connection_include(options.database));
  }
  // Checked again just before: an empty DIR is replaced, a filled one is not
  // (removing a folder that is no longer empty fails).
  check_empty_target(dir);
  if (fs::exists(dir)) fs::remove(dir);
  fs::rename(staging.path(), dir);
  // mkdtemp's folder is its maker's only; an instance is the server's to read.
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
  staging.keep();
  return manifest;
}

}  // namespace orvo::app
