#include "host/resolved_paths.h"

#include <functional>

namespace orvo::host {

ResolvedPaths::ResolvedPaths(size_t capacity, size_t shards)
    : shard_capacity_(std::max<size_t>(1, capacity / std::max<size_t>(1, shards))),
      shards_(std::max<size_t>(1, shards)) {}

ResolvedPaths::Shard& ResolvedPaths::shard_of(std::string_view url_path) const {
  return shards_[std::hash<std::string_view>{}(url_path) % shards_.size()];
}

std::optional<ResolvedPath> ResolvedPaths::find(std::string_view url_path) const {
  Shard& shard = shard_of(url_path);
  std::lock_guard lock(shard.mutex);
  const auto it = shard.paths.find(std::string(url_path));
  if (it == shard.paths.end()) return std::nullopt;
  return it->second;
}

void ResolvedPaths::keep(std::string_view url_path, ResolvedPath resolved) {
  Shard& shard = shard_of(url_path);
  std::lock_guard lock(shard.mutex);
  // Paths asked for once each (a crawler, an attack) must not grow it for ever.
  if (shard.paths.size() >= shard_capacity_) shard.paths.clear();
  shard.paths.insert_or_assign(std::string(url_path), std::move(resolved));
}

void ResolvedPaths::forget(std::string_view url_path) {
  Shard& shard = shard_of(url_path);
  std::lock_guard lock(shard.mutex);
  shard.paths.erase(std::string(url_path));
}

}  // namespace orvo::host
