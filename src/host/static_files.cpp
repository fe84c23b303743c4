#include "host/static_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <map>

#include "base/text.h"

namespace orvo::host {

namespace fs = std::filesystem;

namespace {

bool servable_name(const std::string& name) {
  return !name.empty() && name.front() != '.' &&
         !text::iequals(fs::path(name).extension().string(), ".asp");
}

bool servable_kind(const struct stat& st) {
  return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode);
}

bool inside(const fs::path& real_root, const fs::path& real_file) {
  const auto [end, _] =
      std::mismatch(real_root.begin(), real_root.end(), real_file.begin(), real_file.end());
  return end == real_root.end();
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

FileHandle::~FileHandle() {
  if (fd_ >= 0) ::close(fd_);
}

StaticSite::StaticSite(fs::path root, size_t cache_bytes, FolderNames::Now now)
    : root_(std::move(root)), now_(now), names_(std::move(now)), cache_(cache_bytes) {
  if (!now_)
    now_ = [] {
      return std::chrono::duration_cast<std::chrono::nanoseconds>(
          std::chrono::system_clock::now().time_since_epoch());
    };
}

// The entry of `folder` named `name`, exactly or else without regard to case.
std::optional<fs::path> StaticSite::find_entry(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  if (fs::exists(folder / name, ec)) return folder / name;
  return names_.find(folder, name);
}

// The names of the URL, one folder level at a time.
std::optional<fs::path> StaticSite::walk(const std::vector<std::string>& segments) {
  fs::path current = root_;
  std::error_code ec;
  for (const std::string& segment : segments) {
    if (!fs::is_directory(current, ec)) return std::nullopt;
    const auto next = find_entry(current, segment);
    if (!next) return std::nullopt;
    current = *next;
  }
  return current;
}

std::optional<std::string> StaticSite::locate(std::string_view url_path, struct stat& st) {
  if (url_path.empty() || url_path.front() != '/') return std::nullopt;
  if (url_path.find('\\') != std::string_view::npos ||
      url_path.find('\0') != std::string_view::npos)
    return std::nullopt;
  std::vector<std::string> segments;
  for (std::string& segment : text::split(url_path.substr(1), '/')) {
    if (segment.empty()) continue;
    if (!servable_name(segment)) return std::nullopt;
    segments.push_back(std::move(segment));
  }
  // Where every name is found as it is written, one look at the whole path
  // gives what the walk would; only the others need the walk.
  std::string exact = root_.string();
  for (const std::string& segment : segments) (exact += '/') += segment;
  std::optional<std::string> current;
  if (::stat(exact.c_str(), &st) == 0 && servable_kind(st)) {
    current = std::move(exact);
  } else {
    const auto found = walk(segments);
    if (!found || ::stat(found->c_str(), &st) != 0) return std::nullopt;
    current = found->string();
  }
  if (S_ISDIR(st.st_mode)) {
    const auto index = find_entry(*current, "index.htm");
    if (!index || ::stat(index->c_str(), &st) != 0) return std::nullopt;
    current = index->string();
  }
  if (!S_ISREG(st.st_mode) || !servable_name(current->substr(current->rfind('/') + 1)))
    return std::nullopt;
  return current;
}

std::optional<StaticFile> StaticSite::open(std::string_view url_path) {
  struct stat st;
  const auto file = locate(url_path, st);
  if (!file) return std::nullopt;
  const FileStamp stamp = stamp_of(st);
  // A kept file was checked to lie inside the root when it was read; the
  // same stamp is the same file.
  if (auto kept = cache_.find(*file, stamp)) return StaticFile{*file, stamp, kept, nullptr};
  return read(*file);
}

bool StaticSite::inside_root(int fd, const std::string& file) const {
  std::error_code ec;
  const fs::path real_root = fs::canonical(root_, ec);
  if (ec) return false;
  // The path of the file that is open, whatever the links on the way; only
  // where /proc is missing the path is resolved again.
  std::array<char, 4096> target;
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), target.data(), target.size());
  if (n > 0 && static_cast<size_t>(n) < target.size())
    return inside(real_root, fs::path(std::string(target.data(), static_cast<size_t>(n))));
  const fs::path real_file = fs::canonical(file, ec);
  struct stat by_path, by_fd;
  return !ec && ::stat(real_file.c_str(), &by_path) == 0 && ::fstat(fd, &by_fd) == 0 &&
         by_path.st_dev == by_fd.st_dev && by_path.st_ino == by_fd.st_ino &&
         inside(real_root, real_file);
}

std::optional<StaticFile> StaticSite::read(const std::string& file) {
  const auto read_at = now_();
  // Non-blocking, so that a pipe put in the file's place cannot hold the thread.
  auto handle =
      std::make_shared<FileHandle>(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat before, after;
  if (handle->fd() < 0 || ::fstat(handle->fd(), &before) != 0 || !S_ISREG(before.st_mode) ||
      !inside_root(handle->fd(), file))
    return std::nullopt;
  const FileStamp stamp = stamp_of(before);
  if (static_cast<size_t>(before.st_size) > cache_.max_file_size())
    return StaticFile{file, stamp, nullptr, std::move(handle)};
  auto contents = std::make_shared<CachedFile>();
  contents->stamp = stamp;
  contents->bytes.reserve(static_cast<size_t>(before.st_size));
  if (!read_all(handle->fd(), contents->bytes)) return std::nullopt;
  // A file that changed while it was read is sent as read, but not kept.
  if (::fstat(handle->fd(), &after) == 0 && stamp_of(after) == stamp &&
      contents->bytes.size() == static_cast<size_t>(stamp.size))
    cache_.keep(file, contents, read_at);
  return StaticFile{file, stamp, std::move(contents), nullptr};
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
