// The public site as static files: which file a URL path names, its type,
// and its contents, read once and kept while the file stays as it was.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_cache.h"
#include "host/folder_names.h"

namespace orvo::host {

// An open file, closed with the last copy of its handle.
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle();
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// A file ready to send: its whole contents, or, when it is too large to
// keep, an open handle to read them from.
struct StaticFile {
  std::string path;
  FileStamp stamp;
  std::shared_ptr<const CachedFile> contents;  // null when `handle` is set
  std::shared_ptr<const FileHandle> handle;
};

class StaticSite {
 public:
  StaticSite(std::filesystem::path root, size_t cache_bytes = FileCache::kDefaultCapacity,
             FolderNames::Now now = {});

  // The file below the root that the decoded URL path names, with its
  // contents, or nullopt when it names none, one that is never served or
  // one that cannot be read. A name that is not found is looked up again
  // without regard to letter case, one folder level at a time. A folder
  // stands for its "index.htm". Never served: anything outside the root
  // (".." segments, links that lead out), hidden names (".x") and ".asp"
  // sources.
  std::optional<StaticFile> open(std::string_view url_path);

  const FolderNames& folder_names() const { return names_; }
  const FileCache& cache() const { return cache_; }

 private:
  std::optional<std::filesystem::path> find_entry(const std::filesystem::path& folder,
                                                  const std::string& name);
  std::optional<std::string> locate(std::string_view url_path, struct stat& st);
  std::optional<std::filesystem::path> walk(const std::vector<std::string>& segments);
  std::optional<StaticFile> read(const std::string& file);
  bool inside_root(int fd, const std::string& file) const;

  std::filesystem::path root_;
  FolderNames::Now now_;
  FolderNames names_;
  FileCache cache_;
};

// The Content-Type for a file (a path or a name), from its extension.
std::string content_type_of(std::string_view file);

}  // namespace orvo::host
