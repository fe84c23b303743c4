#include "host/static_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <map>

#include "base/text.h"
#include "host/conditional_get.h"

namespace orvo::host {

namespace fs = std::filesystem;

namespace {

constexpr auto kSnapshotAge = std::chrono::seconds(1);
constexpr auto kSnapshotKept = std::chrono::seconds(10);

// Not hidden, not a page source. The extension as std::filesystem sees it:
// from the last dot, unless that dot begins the name.
bool servable_name(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos || !text::iequals(name.substr(dot), ".asp");
}

bool one_of(const std::vector<FileId>& ids, const struct stat& st) {
  return std::find(ids.begin(), ids.end(), id_of(st)) != ids.end();
}

// Reads from `fd` until its end; false on a failed read.
bool read_all(int fd, std::string& bytes) {
  std::array<char, 65536> buffer;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.append(buffer.data(), static_cast<size_t>(n));
  }
}

}  // namespace

StaticSite::StaticSite(fs::path root, size_t cache_bytes, FolderNames::Now now,
                       PrivatePaths never_served)
    : root_(std::move(root)),
      never_served_(std::move(never_served)),
      now_(now),
      names_(std::move(now)),
      cache_(cache_bytes) {
  if (!now_)
    now_ = [] {
      return std::chrono::duration_cast<std::chrono::nanoseconds>(
          std::chrono::system_clock::now().time_since_epoch());
    };
}

// Taken at each request: a database or folder made again since is the new one.
StaticSite::PrivateIds StaticSite::private_ids() const {
  PrivateIds ids;
  struct stat st;
  for (const fs::path& folder : never_served_.folders)
    if (::stat(folder.c_str(), &st) == 0) ids.folders.push_back(id_of(st));
  for (const fs::path& file : never_served_.files)
    if (::stat(file.c_str(), &st) == 0) ids.files.push_back(id_of(st));
  return ids;
}

// The entry of `folder` named `name`, exactly or else without regard to case;
// `found` is the name it has.
FileHandle StaticSite::find_entry(int folder, const std::string& folder_path,
                                  const std::string& name, std::string& found, struct stat& st) {
  FileHandle entry = opener_.open_entry(folder, name, st);
  found = name;
  if (entry.is_open() || errno != ENOENT) return entry;
  // The remembered names only suggest a spelling; it is opened below
  // `folder` like any other.
  const auto other = names_.find(folder_path, name);
  if (!other) return FileHandle(-1);
  found = other->filename().string();
  return opener_.open_entry(folder, found, st);
}

// Goes from the folder `at` down to its entry `name`; false when there is
// none that may be served.
bool StaticSite::step(Found& at, const std::string& name, const PrivateIds& never) {
  std::string found;
  struct stat st;
  FileHandle entry = find_entry(at.entry.fd(), at.path, name, found, st);
  if (!entry.is_open() || !servable_name(found)) return false;
  if (found != name) at.exact = false;
  if (S_ISDIR(st.st_mode) ? one_of(never.folders, st) : !S_ISREG(st.st_mode)) return false;
  at.folder = std::move(at.entry);
  at.entry = std::move(entry);
  at.name = std::move(found);
  (at.path += '/') += at.name;
  at.st = st;
  return true;
}

// A hard link, or a file in a private folder that the walk did not pass
// through (the root itself): told by what the file is.
bool StaticSite::private_file(const Found& file, const PrivateIds& never) const {
  if (file.st.st_nlink <= 1 && never.folders.empty()) return false;
  if (one_of(never.files, file.st)) return true;
  struct stat folder;
  return ::fstat(file.folder.fd(), &folder) != 0 || one_of(never.folders, folder);
}

const StaticSite::Snapshot& StaticSite::snapshot() {
  const auto now = std::chrono::steady_clock::now();
  const Snapshot* current = snapshot_.load(std::memory_order_acquire);
  if (current && now - current->taken < kSnapshotAge) return *current;
  // One thread takes a new one; the others go on with the old one meanwhile.
  std::unique_lock lock(snapshot_mutex_, std::defer_lock);
  if (current ? !lock.try_lock() : (lock.lock(), false)) return *current;
  current = snapshot_.load(std::memory_order_acquire);
  if (current && now - current->taken < kSnapshotAge) return *current;
  auto fresh = std::make_unique<Snapshot>();
  fresh->root = opener_.open_folder(root_.string());
  fresh->never = private_ids();
  fresh->taken = now;
  snapshot_.store(fresh.get(), std::memory_order_release);
  snapshots_.push_back(std::move(fresh));
  // A request reads one for microseconds; ten seconds after it was replaced
  // none can still be reading it.
  while (snapshots_.size() > 1 && now - snapshots_.front()->taken > kSnapshotKept)
    snapshots_.pop_front();
  return *snapshots_.back();
}

// A path found before, opened in one step: served only from the cache, as
// the very file that was kept.
std::optional<StaticFile> StaticSite::open_known(std::string_view url_path, const Snapshot& now) {
  const std::shared_ptr<const ResolvedPath> known = resolved_.find(url_path);
  if (!known || !now.root.is_open()) return std::nullopt;
  struct stat st;
  const FileHandle entry = opener_.open_beneath(now.root.fd(), known->relative, st);
  if (!entry.is_open() || !S_ISREG(st.st_mode) || one_of(now.never.files, st)) return std::nullopt;
  const FileStamp stamp = stamp_of(st);
  std::shared_ptr<const CachedFile> kept = known->contents.lock();
  if (!kept || kept->stamp != stamp) kept = cache_.find(known->path, stamp);
  if (!kept) return std::nullopt;
  return StaticFile{known->path, stamp, std::move(kept), nullptr, true};
}

std::optional<StaticSite::Found> StaticSite::locate(const std::vector<std::string>& segments,
                                                    const PrivateIds& never) {
  Found at;
  at.path = root_.string();
  at.entry = opener_.open_folder(at.path);
  if (!at.entry.is_open() || ::fstat(at.entry.fd(), &at.st) != 0) return std::nullopt;
  for (const std::string& segment : segments)
    if (!S_ISDIR(at.st.st_mode) || !step(at, segment, never)) return std::nullopt;
  if (S_ISDIR(at.st.st_mode) && !step(at, "index.htm", never)) return std::nullopt;
  if (!S_ISREG(at.st.st_mode) || private_file(at, never)) return std::nullopt;
  return at;
}

std::optional<StaticFile> StaticSite::open(std::string_view url_path) {
  // A path found before passed every check below when it was found.
  const Snapshot& now = snapshot();
  if (auto known = open_known(url_path, now)) return known;
  if (url_path.empty() || url_path.front() != '/') return std::nullopt;
  if (url_path.find('\\') != std::string_view::npos ||
      url_path.find('\0') != std::string_view::npos)
    return std::nullopt;
  std::vector<std::string> segments;
  for (std::string_view rest = url_path.substr(1); !rest.empty();) {
    const size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (segment.empty()) continue;
    if (!servable_name(segment)) return std::nullopt;
    segments.emplace_back(segment);
  }
  const auto file = locate(segments, now.never);
  if (!file) {
    resolved_.forget(url_path);
    return std::nullopt;
  }
  const FileStamp stamp = stamp_of(file->st);
  // The walk has just checked the file; the same stamp is the same contents.
  std::optional<StaticFile> found;
  if (auto kept = cache_.find(file->path, stamp))
    found = StaticFile{file->path, stamp, kept, nullptr, true};
  else
    found = read(*file);
  if (found && file->exact && file->path.size() > root_.string().size()) {
    std::string relative = file->path.substr(root_.string().size());
    relative.erase(0, relative.find_first_not_of('/'));
    resolved_.keep(url_path,
                   {std::move(relative), file->path, found->kept ? found->contents : nullptr});
  }
  return found;
}

std::optional<StaticFile> StaticSite::read(const Found& file) {
  const auto read_at = now_();
  // Non-blocking, so that a pipe put in the file's place cannot hold the thread.
  auto handle = std::make_shared<FileHandle>(
      opener_.open_for_reading(file.entry.fd(), file.folder.fd(), file.name));
  struct stat before, after;
  if (!handle->is_open() || ::fstat(handle->fd(), &before) != 0 || !S_ISREG(before.st_mode))
    return std::nullopt;
  const FileStamp stamp = stamp_of(before);
  if (static_cast<size_t>(before.st_size) > cache_.max_file_size())
    return StaticFile{file.path, stamp, nullptr, std::move(handle), false};
  auto contents = std::make_shared<CachedFile>();
  contents->stamp = stamp;
  contents->etag = etag_of(stamp);
  contents->content_type = content_type_of(file.path);
  contents->last_modified =
      http_date(std::chrono::duration_cast<std::chrono::seconds>(stamp.mtime).count());
  contents->bytes.reserve(static_cast<size_t>(before.st_size));
  if (!read_all(handle->fd(), contents->bytes)) return std::nullopt;
  // A file that changed while it was read is sent as read, but not kept.
  const bool kept = ::fstat(handle->fd(), &after) == 0 && stamp_of(after) == stamp &&
                    contents->bytes.size() == static_cast<size_t>(stamp.size) &&
                    cache_.keep(file.path, contents, read_at);
  return StaticFile{file.path, stamp, std::move(contents), nullptr, kept};
}

std::string content_type_of(std::string_view file) {
  static const std::map<std::string, std::string> types = {
      {".htm", "text/html; charset=utf-8"},
      {".html", "text/html; charset=utf-8"},
      {".shtml", "text/html; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".txt", "text/plain; charset=utf-8"},
      {".xml", "application/xml"},
      {".json", "application/json"},
      {".gif", "image/gif"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".png", "image/png"},
      {".bmp", "image/bmp"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".webp", "image/webp"},
      {".swf", "application/x-shockwave-flash"},
      {".pdf", "application/pdf"},
  };
  // The extension as std::filesystem sees it: from the last dot of the last
  // name, unless that dot begins the name.
  const std::string_view name = file.substr(file.rfind('/') + 1);
  const size_t dot = name.rfind('.');
  const std::string_view extension =
      dot == std::string_view::npos || dot == 0 ? std::string_view() : name.substr(dot);
  const auto it = types.find(text::to_lower(extension));
  return it == types.end() ? "application/octet-stream" : it->second;
}

}  // namespace orvo::host
