/*
 * Creates a throwaway PostgreSQL database for a restore and drops it with the object that made it;
 * for SQLite that object stays empty and both ends do nothing. Archives are changed in two passes
 * through libarchive: the members are read into memory and edited there, and the output is opened
 * once reading is over. Folder trees are turned into sorted lists, so two of them can be compared
 * with a plain equality test.
 */
#include "app/backup_support.h"

#include <archive.h>
#include <archive_entry.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <stdexcept>

#include "store/database.h"
#include "support/test_database.h"

namespace orvo::testing {

namespace fs = std::filesystem;

RestoreTarget::RestoreTarget(store::EngineKind engine, const std::string& schema) {
  // Both strings stay empty, which is also how the destructor knows that there is nothing to drop.
  if (engine == store::EngineKind::kSqlite) return;
  static std::atomic<int> made{0};
  // The process id separates test programs running side by side on one server, and the counter
  // separates targets within a process: process 4711 makes restore4711_1, then restore4711_2.
  database_ = "restore" + std::to_string(::getpid()) + "_" + std::to_string(++made);
  const std::string server = test_pg_server();
  store::Database::open(server).execute_script("CREATE DATABASE " + database_);
  // Keeps the server address up to its last slash and puts the new name after it, so an address
  // ending in /postgres ends in /restore4711_1 instead.
  const std::string base = server.substr(0, server.rfind('/') + 1) + database_;
  store::Database::open(base).execute_script(
      "CREATE EXTENSION IF NOT EXISTS pg_trgm WITH SCHEMA public");
  // %3D is an encoded equals sign, needed inside a query value. The server receives the option
  // -csearch_path= followed by the schema.
  address_ = base + "?options=-csearch_path%3D" + schema;
}

RestoreTarget::~RestoreTarget() {
  if (database_.empty()) return;
  // An exception leaving a destructor would end the whole test program, so a failed drop is
  // swallowed.
  try {
    // FORCE ends this test's own connections to its own database only.
    store::Database::open(test_pg_server())
        .execute_script("DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE)");
  } catch (...) {
    // Left behind, it goes with the test server's data folder.
  }
}

std::string schema_of(const std::string& address) {
  if (!store::is_postgres_address(address)) return "";
  return store::Database::open(address).query("SELECT current_schema()").field(0).text();
}

void rewrite_archive(const fs::path& in, const fs::path& out,
                     const std::function<void(TarMember&)>& change,
                     const std::vector<TarMember>& extra) {
  // Owning the handle with its free function releases it on the throwing paths too.
  std::unique_ptr<archive, int (*)(archive*)> reader(archive_read_new(), archive_read_free);
  archive_read_support_filter_all(reader.get());
  archive_read_support_format_all(reader.get());
  if (archive_read_open_filename(reader.get(), in.c_str(), 1 << 16) != ARCHIVE_OK)
    throw std::runtime_error("cannot read " + in.string());
  std::vector<TarMember> members;
  archive_entry* entry = nullptr;
  while (archive_read_next_header(reader.get(), &entry) == ARCHIVE_OK) {
    TarMember m{archive_entry_pathname(entry), "", archive_entry_filetype(entry) == AE_IFDIR, ""};
    char buffer[1 << 14];
    for (la_ssize_t got; (got = archive_read_data(reader.get(), buffer, sizeof buffer)) > 0;)
      m.data.append(buffer, static_cast<size_t>(got));
    change(m);
    // An emptied path is the signal from the callback to drop the member.
    if (!m.path.empty()) members.push_back(std::move(m));
  }
  // The extra members do not pass through the callback and are not checked against existing paths,
  // so a test can add a duplicate or a forbidden name on purpose.
  members.insert(members.end(), extra.begin(), extra.end());
  std::unique_ptr<archive, int (*)(archive*)> writer(archive_write_new(), archive_write_free);
  archive_write_set_format_pax_restricted(writer.get());
  archive_write_add_filter_gzip(writer.get());
  if (archive_write_open_filename(writer.get(), out.c_str()) != ARCHIVE_OK)
    throw std::runtime_error("cannot write " + out.string());
  for (const TarMember& m : members) {
    std::unique_ptr<archive_entry, void (*)(archive_entry*)> e(archive_entry_new(),
                                                               archive_entry_free);
    archive_entry_set_pathname(e.get(), m.path.c_str());
    // A link target takes precedence over the folder flag, and no size is set for a link.
    if (!m.symlink.empty()) {
      archive_entry_set_filetype(e.get(), AE_IFLNK);
      archive_entry_set_symlink(e.get(), m.symlink.c_str());
    } else {
      archive_entry_set_filetype(e.get(), m.folder ? AE_IFDIR : AE_IFREG);
      // The size goes into the tar header, so it has to be known before the header is written and
      // must match the data that follows.
      archive_entry_set_size(e.get(), static_cast<la_int64_t>(m.data.size()));
    }
    archive_entry_set_perm(e.get(), 0644);
    archive_write_header(writer.get(), e.get());
    if (!m.data.empty()) archive_write_data(writer.get(), m.data.data(), m.data.size());
  }
  // Closing writes the end of the archive and flushes the gzip stream; before that the file is
  // incomplete.
  archive_write_close(writer.get());
}

std::vector<std::pair<std::string, std::string>> files_below(
    const fs::path& root, const std::vector<std::string>& except) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    const std::string rel = e.path().lexically_relative(root).generic_string();
    // The whole relative path must match, so "data/news.db" does not also leave out
    // "data/news.db-wal".
    if (std::find(except.begin(), except.end(), rel) != except.end()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    files.emplace_back(
        rel, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  }
  // Directory iteration has no fixed order; without sorting, two equal trees could compare as
  // different.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace orvo::testing
