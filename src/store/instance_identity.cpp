#include "store/instance_identity.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "base/failure.h"

namespace orvo::store {

namespace fs = std::filesystem;

namespace {

// The one row is kept one by its key: a second insert conflicts.
constexpr const char* kIdentityTable = R"sql(
CREATE TABLE IF NOT EXISTS InstanceIdentity (
  Slot  INTEGER NOT NULL PRIMARY KEY CHECK (Slot = 1),
  Token TEXT NOT NULL
);
)sql";

std::string trimmed(std::string s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && space(s.back())) s.pop_back();
  size_t start = 0;
  while (start < s.size() && space(s[start])) ++start;
  return s.substr(start);
}

}  // namespace

void create_identity_table(Database& db) {
  db.execute_script(kIdentityTable);
}

std::optional<std::string> database_identity(Database& db) {
  Cursor c = db.query("SELECT Token FROM InstanceIdentity WHERE Slot = 1");
  if (c.eof()) return std::nullopt;
  return c.field(0).text();
}

std::string claim_database_identity(Database& db, const std::string& token) {
  // One statement, so that of two servers claiming at once one wins and both
  // read the winner's token.
  db.execute(
      "INSERT INTO InstanceIdentity (Slot, Token) VALUES (1, ?) ON CONFLICT (Slot) DO NOTHING",
      {token});
  return database_identity(db).value_or(token);
}

fs::path identity_file(const fs::path& site_root) {
  return site_root / "admin" / ".instance-id";
}

std::optional<std::string> folder_identity(const fs::path& site_root, std::source_location where) {
  const fs::path file = identity_file(site_root);
  std::error_code ec;
  // A folder without the file (or without admin/) has no identity; one that
  // cannot even be looked into is a failure, not "none".
  if (!fs::exists(file, ec)) {
    if (!ec) return std::nullopt;
    throw Failure(failure_number::kFileStore, "cannot read " + file.string() + ": " + ec.message(),
                  where);
  }
  std::ifstream in(file, std::ios::binary);
  if (!in)
    throw Failure(failure_number::kFileStore,
                  "cannot read " + file.string() + ": " + std::strerror(errno), where);
  std::ostringstream text;
  text << in.rdbuf();
  std::string token = trimmed(text.str());
  if (token.empty()) return std::nullopt;
  return token;
}

void write_folder_identity(const FileStore& files, const fs::path& site_root,
                           const std::string& token, std::source_location where) {
  if (!files.folder_exists(site_root / "admin")) files.create_folder(site_root / "admin", where);
  files.write_text_file(identity_file(site_root), token + "\n", where);
  files.sync(where);
}

}  // namespace orvo::store
