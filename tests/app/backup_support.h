// What the backup tests share: an empty database to restore a PostgreSQL
// backup into, and a copy of an archive with its members changed, for the
// damaged and hostile archives a restore must refuse.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "store/dialect.h"

namespace orvo::testing {

// SQLite: nothing ("" is what restore takes). PostgreSQL: a new database on
// the test server, with pg_trgm, dropped after the test; its address names
// `schema` in its search_path, as the site's schema keeps its name.
class RestoreTarget {
 public:
  RestoreTarget(store::EngineKind engine, const std::string& schema);
  ~RestoreTarget();
  RestoreTarget(const RestoreTarget&) = delete;
  RestoreTarget& operator=(const RestoreTarget&) = delete;
  const std::string& address() const { return address_; }

 private:
  std::string database_, address_;
};

// The current schema of the database at `address` ("" for a SQLite file).
std::string schema_of(const std::string& address);

struct TarMember {
  std::string path;
  std::string data{};
  bool folder = false;
  std::string symlink{};  // not empty: a link to this
};

// Writes `out` with the members of `in` after `change` saw each (it may edit
// it, or clear its path to leave it out), followed by `extra`.
void rewrite_archive(const std::filesystem::path& in, const std::filesystem::path& out,
                     const std::function<void(TarMember&)>& change,
                     const std::vector<TarMember>& extra = {});

// Every file below `root` as path -> content, the files named in `except` left out.
std::vector<std::pair<std::string, std::string>> files_below(
    const std::filesystem::path& root, const std::vector<std::string>& except);

}  // namespace orvo::testing
