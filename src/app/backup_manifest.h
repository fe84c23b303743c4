// The manifest of a backup archive: what the archive holds and of what.
//
// Text, one field a line, so that a person can read it with tar alone:
//   orvopro backup 1
//   version 1.0.0
//   engine sqlite            (or postgresql)
//   time 2027-01-03T18:10:00Z
//   schema NAME              (PostgreSQL only: the schema the dump holds)
//   folder PATH              (one a folder, empty ones included)
//   file SHA256 SIZE PATH    (one a file; PATH last, so it may hold spaces)
// A manifest that does not parse, or names a path twice, throws.
#pragma once

#include <sodium.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace orvo::app {

inline constexpr const char* kManifestName = "manifest.txt";

struct ManifestFile {
  std::string sha256;  // lower-case hex
  std::uint64_t size = 0;
};

struct Manifest {
  std::string version, engine, time, schema;
  std::map<std::string, ManifestFile> files;  // by member path
  std::set<std::string> folders;
};

std::string manifest_text(const Manifest& manifest);
Manifest parse_manifest(std::string_view text);

// Plain names (site/plain_name.h) joined by "/": what a member path must be.
bool plain_member_path(std::string_view path);

// SHA-256 of bytes fed in pieces.
class Sha256 {
 public:
  Sha256();
  void add(const void* data, std::size_t size);
  std::string hex();  // ends the sum

 private:
  crypto_hash_sha256_state state_;
};

// The version of this program, written into every manifest.
const char* program_version();

}  // namespace orvo::app
