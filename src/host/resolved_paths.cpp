/*
 * Spreads the kept paths over mutex-guarded maps, picked by a hash of the calling thread's id.
 * `find` and `keep` touch just the caller's map, while `forget` goes through them all, holding one
 * lock at a time.
 */
#include "host/resolved_paths.h"

#include <functional>
#include <thread>

namespace orvo::host {

// Raising the shard count to at least 1 prevents a division by zero here and in `own_shard`. The
// defaults give 65536 / 16 = 4096 paths a shard.
ResolvedPaths::ResolvedPaths(size_t capacity, size_t shards)
    : shard_capacity_(std::max<size_t>(1, capacity / std::max<size_t>(1, shards))),
      shards_(std::max<size_t>(1, shards)) {}

ResolvedPaths::Shard& ResolvedPaths::own_shard() const {
  return shards_[std::hash<std::thread::id>{}(std::this_thread::get_id()) % shards_.size()];
}

std::shared_ptr<const ResolvedPath> ResolvedPaths::find(std::string_view url_path) const {
  Shard& shard = own_shard();
  std::lock_guard lock(shard.mutex);
  const auto it = shard.paths.find(url_path);
  return it == shard.paths.end() ? nullptr : it->second;
}

void ResolvedPaths::keep(std::string_view url_path, ResolvedPath resolved) {
  Shard& shard = own_shard();
  auto kept = std::make_shared<const ResolvedPath>(std::move(resolved));
  std::lock_guard lock(shard.mutex);
  // Paths asked for once each (a crawler, an attack) must not grow it for ever.
  if (shard.paths.size() >= shard_capacity_) shard.paths.clear();
  // A caller still holding the old record keeps it alive after this replaces it.
  shard.paths.insert_or_assign(std::string(url_path), std::move(kept));
}

void ResolvedPaths::forget(std::string_view url_path) {
  for (Shard& shard : shards_) {
    std::lock_guard lock(shard.mutex);
    if (const auto it = shard.paths.find(url_path); it != shard.paths.end()) shard.paths.erase(it);
  }
}

}  // namespace orvo::host
