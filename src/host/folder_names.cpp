#include "host/folder_names.h"

#include <sys/stat.h>

#include <algorithm>

#include "base/text.h"

namespace orvo::host {

namespace fs = std::filesystem;
using Nanos = FolderNames::Nanos;

namespace {

Nanos nanos_of(const timespec& t) {
  return std::chrono::seconds(t.tv_sec) + Nanos(t.tv_nsec);
}

Nanos system_now() {
  return std::chrono::duration_cast<Nanos>(std::chrono::system_clock::now().time_since_epoch());
}

// Lower-case order first, so that all spellings of a name lie together,
// the least of them first.
bool before(std::string_view a, std::string_view b) {
  const auto lower_less = [](char x, char y) { return text::lower(x) < text::lower(y); };
  if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), lower_less)) return true;
  if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), lower_less))
    return false;
  return a < b;
}

}  // namespace

const std::string* FolderNames::Names::find(std::string_view name) const {
  const auto it = std::lower_bound(
      sorted.begin(), sorted.end(), name, [](const std::string& entry, std::string_view wanted) {
        const auto lower_less = [](char x, char y) { return text::lower(x) < text::lower(y); };
        return std::lexicographical_compare(entry.begin(), entry.end(), wanted.begin(),
                                            wanted.end(), lower_less);
      });
  return it != sorted.end() && text::iequals(*it, name) ? &*it : nullptr;
}

FolderNames::FolderNames(Now now) : now_(now ? std::move(now) : Now(system_now)) {}

// Whether `names` answers a lookup of `name` in the folder as `st` shows it now.
bool FolderNames::usable(const Names* names, const struct stat& st, std::string_view name) const {
  if (!names || names->dev != st.st_dev || names->ino != st.st_ino ||
      names->mtime != nanos_of(st.st_mtim))
    return false;
  if (names->settled()) return true;
  // Unsettled names that have outlived the settle time are read once more;
  // that read is settled, and complete. Before that, an entry made in the
  // same clock step as the read may be missing from them.
  return now_() - names->mtime <= kSettleTime && names->find(name);
}

std::optional<fs::path> FolderNames::find(const fs::path& folder, std::string_view name) {
  const std::string key = folder.string();
  const auto current = [&](struct stat& st) {
    if (::stat(key.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    forget(key);
    return false;
  };
  struct stat st;
  if (!current(st)) return std::nullopt;
  std::shared_ptr<const Names> names = remembered(key);
  if (!usable(names.get(), st, name)) {
    // Threads that need the same folder at once share one read; one that
    // began before this lookup may have missed what it asks for, so the
    // answer is checked like remembered names, and read afresh if need be.
    bool joined = false;
    names = shared_read(folder, joined);
    if (joined) {
      if (!current(st)) return std::nullopt;
      if (!usable(names.get(), st, name)) names = read(folder);
    }
  }
  const std::string* hit = names ? names->find(name) : nullptr;
  if (!hit) return std::nullopt;
  return folder / *hit;
}

std::shared_ptr<const FolderNames::Names> FolderNames::shared_read(const fs::path& folder,
                                                                   bool& joined) {
  const std::string key = folder.string();
  std::promise<std::shared_ptr<const Names>> promise;
  {
    std::unique_lock lock(mutex_);
    if (const auto it = in_flight_.find(key); it != in_flight_.end()) {
      auto pending = it->second;
      lock.unlock();
      joined = true;
      return pending.get();
    }
    in_flight_.emplace(key, promise.get_future().share());
  }
  std::shared_ptr<const Names> names;
  try {
    names = read(folder);
  } catch (...) {
    promise.set_exception(std::current_exception());
    std::lock_guard lock(mutex_);
    in_flight_.erase(key);
    throw;
  }
  promise.set_value(names);
  std::lock_guard lock(mutex_);
  in_flight_.erase(key);
  return names;
}

size_t FolderNames::reads() const {
  std::lock_guard lock(mutex_);
  return reads_;
}

std::shared_ptr<const FolderNames::Names> FolderNames::read(const fs::path& folder) {
  auto names = std::make_shared<Names>();
  // The time first: whatever changes after it stamps the folder later.
  names->read_at = now_();
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  names->dev = st.st_dev;
  names->ino = st.st_ino;
  names->mtime = nanos_of(st.st_mtim);
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    names->sorted.push_back(entry.path().filename().string());
  std::sort(names->sorted.begin(), names->sorted.end(), before);
  {
    std::lock_guard lock(mutex_);
    ++reads_;
  }
  remember(folder.string(), names);
  return names;
}

std::shared_ptr<const FolderNames::Names> FolderNames::remembered(const std::string& key) {
  std::lock_guard lock(mutex_);
  const auto it = by_folder_.find(key);
  if (it == by_folder_.end()) return nullptr;
  recent_.splice(recent_.begin(), recent_, it->second);
  return it->second->second;
}

void FolderNames::remember(const std::string& key, std::shared_ptr<const Names> names) {
  std::lock_guard lock(mutex_);
  if (const auto it = by_folder_.find(key); it != by_folder_.end()) {
    held_names_ -= it->second->second->sorted.size();
    recent_.erase(it->second);
    by_folder_.erase(it);
  }
  held_names_ += names->sorted.size();
  recent_.emplace_front(key, std::move(names));
  by_folder_[key] = recent_.begin();
  // The folder just read stays, however large.
  while (held_names_ > kMaxNames && recent_.size() > 1) {
    held_names_ -= recent_.back().second->sorted.size();
    by_folder_.erase(recent_.back().first);
    recent_.pop_back();
  }
}

void FolderNames::forget(const std::string& key) {
  std::lock_guard lock(mutex_);
  const auto it = by_folder_.find(key);
  if (it == by_folder_.end()) return;
  held_names_ -= it->second->second->sorted.size();
  recent_.erase(it->second);
  by_folder_.erase(it);
}

}  // namespace orvo::host
