/*
 * Spreads files over shards by a hash of their path, so `find` and `keep` for one path meet on the
 * same lock. In each shard a map points into a list ordered by use; both change together with the
 * byte count. `find` drops an entry whose stamp differs, and `keep` evicts from the list's end
 * until the new file fits.
 */
#include "host/file_cache.h"

#include <algorithm>
#include <functional>

#include "host/folder_names.h"

namespace orvo::host {

namespace {

std::chrono::nanoseconds nanos_of(const timespec& t) {
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

}  // namespace

FileStamp stamp_of(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size, nanos_of(st.st_mtim), nanos_of(st.st_ctim)};
}

// The defaults give 64 MiB / 16 = 4 MiB a shard; zero shards count as one.
FileCache::FileCache(size_t capacity, size_t shards)
    : shard_capacity_(capacity / std::max<size_t>(shards, 1)),
      shards_(std::max<size_t>(shards, 1)) {}

FileCache::Shard& FileCache::shard_of(const std::string& path) {
  return shards_[std::hash<std::string>{}(path) % shards_.size()];
}

// The caller holds the shard's mutex. The list node goes last, since the lines before read from
// it.
void FileCache::Shard::drop(std::list<Entry>::iterator it) {
  bytes -= it->second->bytes.size();
  by_path.erase(it->first);
  recent.erase(it);
}

std::shared_ptr<const CachedFile> FileCache::find(const std::string& path, const FileStamp& stamp) {
  Shard& shard = shard_of(path);
  std::lock_guard lock(shard.mutex);
  const auto it = shard.by_path.find(path);
  if (it == shard.by_path.end()) return nullptr;
  if (it->second->second->stamp != stamp) {
    // The file has changed: what is kept of it is of no further use.
    shard.drop(it->second);
    return nullptr;
  }
  // Splicing moves the node without invalidating the iterator in `by_path`.
  shard.recent.splice(shard.recent.begin(), shard.recent, it->second);
  return it->second->second;
}

bool FileCache::keep(const std::string& path, std::shared_ptr<const CachedFile> file,
                     std::chrono::nanoseconds read_at) {
  const size_t size = file->bytes.size();
  const auto settle = FolderNames::kSettleTime;
  // With a 2 s settle time, a file changed at 10 s and read at 12 s is refused. The size check
  // also lets the eviction loop end before the list runs empty.
  if (size > shard_capacity_ || read_at - file->stamp.mtime <= settle ||
      read_at - file->stamp.ctime <= settle)
    return false;
  Shard& shard = shard_of(path);
  std::lock_guard lock(shard.mutex);
  if (const auto it = shard.by_path.find(path); it != shard.by_path.end()) shard.drop(it->second);
  while (shard.bytes + size > shard_capacity_) shard.drop(std::prev(shard.recent.end()));
  shard.recent.emplace_front(path, std::move(file));
  shard.by_path[path] = shard.recent.begin();
  shard.bytes += size;
  return true;
}

size_t FileCache::bytes_held() const {
  size_t total = 0;
  for (const Shard& shard : shards_) {
    std::lock_guard lock(shard.mutex);
    total += shard.bytes;
  }
  return total;
}

}  // namespace orvo::host
