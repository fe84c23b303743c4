// Where earlier walks found the files that URL paths name, so that a path
// asked again is opened in one step below the root instead of name by name.
// Only walks that found every name as spelt are kept: a name found without
// regard to case could meet its exact spelling later. Thread-safe; at most
// `capacity` paths are kept, a part of them dropped whole when it is full.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvo::host {

struct ResolvedPath {
  std::string relative;  // below the root: "news/a.htm"
  std::string path;      // the whole path, as the file cache knows it
};

class ResolvedPaths {
 public:
  explicit ResolvedPaths(size_t capacity = 65536, size_t shards = 16);

  std::optional<ResolvedPath> find(std::string_view url_path) const;
  void keep(std::string_view url_path, ResolvedPath resolved);
  void forget(std::string_view url_path);

 private:
  struct Shard {
    mutable std::mutex mutex;
    std::unordered_map<std::string, ResolvedPath> paths;
  };
  Shard& shard_of(std::string_view url_path) const;

  size_t shard_capacity_;
  mutable std::vector<Shard> shards_;
};

}  // namespace orvo::host
