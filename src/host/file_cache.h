// Files read once and kept in memory while they stay as they were read.
//
// A kept file is found by its path and its stamp: device, inode, size,
// modification and change time, as a `stat` of the path gives them now. A
// file whose times lie within `FolderNames::kSettleTime` of its reading is
// not kept, because a write in the same clock step would not change them.
//
// Thread-safe. Holds at most `capacity` bytes of file contents; the files
// used least recently go first. A file larger than `max_file_size()` is
// never kept (a share of the capacity, see the constructor).
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/compressed_forms.h"

namespace orvo::host {

struct FileStamp {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  std::chrono::nanoseconds mtime{0}, ctime{0};  // since the epoch
  bool operator==(const FileStamp&) const = default;
};

FileStamp stamp_of(const struct stat& st);

struct CachedFile {
  FileStamp stamp;
  std::string bytes;
  // The validators of the stamp and the file's type, made once instead of
  // at every answer; empty when not made.
  std::string etag, last_modified, content_type;

  // `bytes` in `coding`, made on first demand; null when there is no such
  // form (see CompressedForms). Not counted in the cache's capacity: each
  // form is smaller than the bytes.
  const std::string* in_coding(Coding coding) const { return forms.get(coding, bytes); }
  CompressedForms forms;
};

class FileCache {
 public:
  static constexpr size_t kDefaultCapacity = size_t{64} << 20;

  static constexpr size_t kDefaultShards = 16;

  // `shards`: how many parts, each with its own lock and an equal share of
  // `capacity`, the kept files are spread over.
  explicit FileCache(size_t capacity = kDefaultCapacity, size_t shards = kDefaultShards);

  // The kept contents of `path`, when they were read with this stamp.
  std::shared_ptr<const CachedFile> find(const std::string& path, const FileStamp& stamp);
  // Keeps `file`, read from `path` after the wall-clock time `read_at`,
  // unless it is too large or too new to trust its stamp; true when kept.
  bool keep(const std::string& path, std::shared_ptr<const CachedFile> file,
            std::chrono::nanoseconds read_at);

  size_t max_file_size() const { return shard_capacity_; }
  size_t bytes_held() const;

 private:
  // Requests of many threads meet on a lock; one per shard keeps them apart.
  struct Shard {
    using Entry = std::pair<std::string, std::shared_ptr<const CachedFile>>;
    mutable std::mutex mutex;
    std::list<Entry> recent;  // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> by_path;
    size_t bytes = 0;
    void drop(std::list<Entry>::iterator it);
  };
  Shard& shard_of(const std::string& path);

  size_t shard_capacity_;
  std::vector<Shard> shards_;
};

}  // namespace orvo::host
