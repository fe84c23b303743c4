// The one file a backup is: a gzip-compressed tar (POSIX pax) written and read
// with libarchive, holding regular files and folders only.
//
// The writer streams each file into the archive while it sums it, from the
// file's open descriptor, so a page renamed over meanwhile is taken whole in
// one of its two forms. The reader hands the members over one at a time.
#pragma once

#include <archive.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/backup_manifest.h"

namespace orvo::app {

struct ArchiveCloser {
  void operator()(archive* a) const;
};
using ArchiveHandle = std::unique_ptr<archive, ArchiveCloser>;

class ArchiveWriter {
 public:
  // Makes `file` (which must not exist yet).
  explicit ArchiveWriter(const std::filesystem::path& file);
  // Adds the file `source` as `member`; its size and sum as written.
  ManifestFile add_file(const std::string& member, const std::filesystem::path& source);
  void add_folder(const std::string& member);
  void add_text(const std::string& member, const std::string& text);
  // Ends the archive; throws when the last bytes cannot be written.
  void finish();

 private:
  void header(const std::string& member, std::int64_t size, bool folder = false);
  std::filesystem::path file_;
  ArchiveHandle archive_;
};

struct ArchiveMember {
  std::string path;
  bool regular = false, folder = false;  // neither: a link, device or the like
  std::int64_t size = 0;
};

class ArchiveReader {
 public:
  explicit ArchiveReader(const std::filesystem::path& file);
  // The next member's header; false after the last.
  bool next(ArchiveMember& member);
  // Hands the current member's bytes to `sink` in pieces.
  void read(const std::function<void(const char*, std::size_t)>& sink);

 private:
  std::filesystem::path file_;
  std::string current_;
  ArchiveHandle archive_;
};

}  // namespace orvo::app
