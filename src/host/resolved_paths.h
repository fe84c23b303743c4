// Where earlier walks found the files that URL paths name, so that a path
// asked again is opened in one step below the root instead of name by name.
// Only walks that found every name as spelt are kept: a name found without
// regard to case could meet its exact spelling later. Thread-safe: each
// thread keeps and finds in a part of its own (the I/O threads then never
// meet on a lock or a counter for the same page); at most `capacity` paths
// are kept in all, a part dropped whole when it is full.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvo::host {

struct CachedFile;

struct ResolvedPath {
  std::string relative;  // below the root: "news/a.htm"
  std::string path;      // the whole path, as the file cache knows it
  // What the cache kept of it when last served, for as long as the cache keeps it.
  std::weak_ptr<const CachedFile> contents;
};

class ResolvedPaths {
 public:
  explicit ResolvedPaths(size_t capacity = 65536, size_t shards = 16);

  std::shared_ptr<const ResolvedPath> find(std::string_view url_path) const;
  void keep(std::string_view url_path, ResolvedPath resolved);
  // From every thread's part.
  void forget(std::string_view url_path);

 private:
  // Found by a view of the path, without a copy of it.
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  struct Shard {
    mutable std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<const ResolvedPath>, Hash, std::equal_to<>>
        paths;
  };
  Shard& own_shard() const;

  size_t shard_capacity_;
  mutable std::vector<Shard> shards_;
};

}  // namespace orvo::host
