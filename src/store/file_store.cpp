#include "store/file_store.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <utility>

#include "base/failure.h"

namespace orvo::store {

namespace {

// FNV-1a, spelled out: the tag must come out the same in every build and
// version of the server that shares the folder.
std::uint64_t fnv1a(std::string_view text) {
  std::uint64_t h = 14695981039346656037ull;
  for (const char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

std::string hex(std::uint64_t n, int digits) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(static_cast<size_t>(digits), '0');
  for (int i = digits - 1; i >= 0 && n != 0; --i, n >>= 4)
    out[static_cast<size_t>(i)] = kDigits[n & 15];
  return out;
}

std::string first_line(const char* file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// Names the space in which process ids mean one process: this boot of this
// machine (its kernel's boot id) and this process-id namespace (a container
// has its own). Only there does "process N is gone" say a writer is gone.
std::string process_space() {
  std::array<char, 64> ns{};
  const ssize_t n = ::readlink("/proc/self/ns/pid", ns.data(), ns.size() - 1);
  std::string seen = first_line("/proc/sys/kernel/random/boot_id");
  if (seen.empty()) {
    std::array<char, 256> host{};
    ::gethostname(host.data(), host.size() - 1);
    seen = host.data();
  }
  seen += '|';
  if (n > 0) seen.append(ns.data(), static_cast<size_t>(n));
  return hex(fnv1a(seen), 16);
}

}  // namespace

struct StoreChanges {
  std::mutex mutex;
  std::set<path> folders;  // changed since the last sync
  // The numbers of temporary names: a random start once per store, then
  // counted, as a random device read per file cost a regeneration 3.5%.
  std::atomic<std::uint64_t> next_temp{random_start()};
  // Who writes this store's temporary files, as part of their names.
  const std::string temp_tag = temp_writer_tag(::getpid());

  void note(const path& folder) {
    std::lock_guard lock(mutex);
    // The parent of a bare name such as "a.html" is the empty path. `sync` could not open that and
    // would pass over it as a folder that is gone, so the current folder is noted as ".".
    folders.insert(folder.empty() ? path(".") : folder);
  }
  static std::uint64_t random_start() {
    std::random_device seed;
    // Each draw gives 32 bits, so two are joined to fill the 64-bit counter.
    return (static_cast<std::uint64_t>(seed()) << 32) ^ seed();
  }
};

namespace {

// The default for `err` is read at the call, so a caller that closes or unlinks first must save
// `errno` and pass it in.
Failure file_failure(std::string_view what, const path& p, std::source_location where,
                     int err = errno) {
  return Failure(failure_number::kFileStore,
                 std::string(what) + " " + p.string() + ": " + std::strerror(err), where);
}

// Writes `bytes` to a fresh temporary file beside `target` and returns its name.
path write_temp(StoreChanges& changes, const path& target, std::string_view bytes,
                std::source_location where) {
  const path temp =
      target.parent_path() / ("." + target.filename().string() + std::string(kTempMarker) +
                              changes.temp_tag + hex(changes.next_temp.fetch_add(1), 16));
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) throw file_failure("cannot create", target, where);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      throw file_failure("cannot write", target, where, err);
    }
    done += static_cast<size_t>(n);
  }
  // No write-out is started here: the request's closing syncfs writes every
  // file at once, and starting each one early cost a regeneration a sixth of
  // its time.
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    throw file_failure("cannot write", target, where, err);
  }
  return temp;
}

// The rename is atomic: the old or the new file is seen, never a mix.
void rename_in(const path& temp, const path& target, std::source_location where) {
  // On failure the temporary file is removed here, so callers have nothing to clean up after a
  // throw.
  if (std::rename(temp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    throw file_failure("cannot write", target, where, err);
  }
}

void replace_file(StoreChanges& changes, const path& target, std::string_view bytes,
                  std::source_location where) {
  rename_in(write_temp(changes, target, bytes, where), target, where);
}

// What a temporary name tells of its writer: none for names of versions
// before writers were named (a number after the marker), else the process
// space and id.
struct TempWriter {
  std::string space;
  pid_t pid = 0;
};

bool all_of(std::string_view s, std::string_view digits) {
  return !s.empty() && s.find_first_not_of(digits) == std::string_view::npos;
}

// Whether `name` is a temporary file of `replace_file`: "." + name + marker,
// then a number (older versions) or "SPACE-PID-COUNT" (hex, decimal, hex).
// `writer` gets what the name says of its writer.
bool is_temp_name(std::string_view name, std::optional<TempWriter>* writer = nullptr) {
  const size_t marker = name.rfind(kTempMarker);
  if (!name.starts_with('.') || marker == std::string_view::npos || marker < 2) return false;
  const std::string_view rest = name.substr(marker + kTempMarker.size());
  if (all_of(rest, "0123456789")) {
    if (writer) writer->reset();
    return true;
  }
  const size_t dash1 = rest.find('-'), dash2 = rest.find('-', dash1 + 1);
  if (dash1 == std::string_view::npos || dash2 == std::string_view::npos) return false;
  const std::string_view space = rest.substr(0, dash1),
                         pid = rest.substr(dash1 + 1, dash2 - dash1 - 1),
                         count = rest.substr(dash2 + 1);
  if (!all_of(space, "0123456789abcdef") || !all_of(pid, "0123456789") || pid.size() > 9 ||
      !all_of(count, "0123456789abcdef"))
    return false;
  if (writer)
    *writer = TempWriter{std::string(space), static_cast<pid_t>(std::stol(std::string(pid)))};
  return true;
}

bool process_gone(pid_t pid) {
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

FileStore::FileStore() : changes_(std::make_shared<StoreChanges>()) {}

void FileStore::sync(std::source_location where) const {
  std::set<path> folders;
  {
    std::lock_guard lock(changes_->mutex);
    // The swap empties the shared record under the lock, and the slow flushing runs without it.
    // Other threads can go on noting changes meanwhile; those belong to the next `sync`.
    folders.swap(changes_->folders);
  }
  // syncfs writes out and flushes a whole file system at once: one flush for
  // thousands of pages, where fsync of each file and folder costs one each.
  std::set<dev_t> synced;
  for (const path& folder : folders) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder gone since is on a file system that a folder still there names,
    // or holds nothing left to keep.
    if (fd < 0 && errno == ENOENT) continue;
    if (fd < 0) throw file_failure("cannot sync", folder, where);
    struct stat st {};
    // The device number tells whether this file system was flushed already: three folders on one
    // disk cost three opens but one syncfs.
    const bool known = ::fstat(fd, &st) == 0 && synced.contains(st.st_dev);
    if (!known && ::syncfs(fd) != 0) {
      const int err = errno;
      ::close(fd);
      throw file_failure("cannot sync", folder, where, err);
    }
    synced.insert(st.st_dev);
    ::close(fd);
  }
}

std::string temp_writer_tag(pid_t pid) {
  return process_space() + "-" + std::to_string(pid) + "-";
}

bool is_temp_file_name(std::string_view name) {
  return is_temp_name(name);
}

bool is_left_temp_file(const path& file, std::chrono::seconds older_than) {
  std::optional<TempWriter> writer;
  if (!is_temp_name(file.filename().string(), &writer)) return false;
  // Another server may be writing it this moment: it is left over only when
  // its writer is known to be gone, or when no write could still be under way.
  const bool writer_gone = writer && writer->space == process_space() && process_gone(writer->pid);
  std::error_code ec;
  const auto written = std::filesystem::last_write_time(file, ec);
  const auto cutoff = std::filesystem::file_time_type::clock::now() - older_than;
  return writer_gone || (!ec && written < cutoff);
}

int remove_temp_files(const path& root, std::chrono::seconds older_than) {
  std::error_code ec;
  int removed = 0;
  for (auto it = std::filesystem::recursive_directory_iterator(
           root, std::filesystem::directory_options::skip_permission_denied, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec) || !is_left_temp_file(it->path(), older_than)) continue;
    if (std::filesystem::remove(it->path(), ec)) ++removed;
  }
  return removed;
}

bool matches_pattern(std::string_view name, std::string_view pattern) {
  // Greedy-free wildcard match: remember the last "*" and retry from there.
  size_t n = 0, p = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && pattern[p] == name[n]) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      // The last star takes in one more character and the rest of the pattern starts over. For
      // "a.x.htm" against "a*.htm", the star first stands for nothing, "." matches, then "h" fails
      // on "x"; after two retries it stands for ".x" and ".htm" matches to the end.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up, so only stars, which may stand for nothing, can be left in a matching
  // pattern.
  return p == pattern.size();
}

// --- TextWriter ---

TextWriter::TextWriter(TextWriter&& other) noexcept
    : target_(std::move(other.target_)),
      changes_(std::move(other.changes_)),
      text_(std::move(other.text_)),
      open_(other.open_) {
  // The emptied writer has no `changes_` any more; marked closed, its `close` returns before using
  // it.
  other.open_ = false;
}

TextWriter& TextWriter::operator=(TextWriter&& other) noexcept {
  target_ = std::move(other.target_);
  changes_ = std::move(other.changes_);
  text_ = std::move(other.text_);
  open_ = other.open_;
  other.open_ = false;
  return *this;
}

TextWriter::~TextWriter() = default;

void TextWriter::close(std::source_location where) {
  // Only the first `close` writes. The flag drops before the attempt, so a call after a failed one
  // does nothing.
  if (!open_) return;
  open_ = false;
  replace_file(*changes_, target_, text_, where);
  changes_->note(target_.parent_path());
}

// --- PendingFile ---

PendingFile::PendingFile(PendingFile&& other) noexcept
    : target_(std::move(other.target_)),
      temp_(std::exchange(other.temp_, path())),
      changes_(std::move(other.changes_)) {}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
  // Without this check a self-move would unlink the very file it is about to keep.
  if (this == &other) return *this;
  // The file still pending here would lose its last owner, so it is removed before the other's
  // name is taken over.
  if (!temp_.empty()) ::unlink(temp_.c_str());
  target_ = std::move(other.target_);
  temp_ = std::exchange(other.temp_, path());
  changes_ = std::move(other.changes_);
  return *this;
}

PendingFile::~PendingFile() {
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

void PendingFile::commit(std::source_location where) {
  if (temp_.empty()) return;
  // `temp_` is emptied before the rename is tried. Whether that succeeds or throws, the destructor
  // finds nothing to remove, and a second `commit` does nothing.
  rename_in(std::exchange(temp_, path()), target_, where);
  changes_->note(target_.parent_path());
}

// --- FolderLock ---

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);  // releases the lock
}

FolderLock FileStore::lock_folder(const path& folder, bool exclusive,
                                  std::source_location where) const {
  // An flock belongs to the open file description, so this separate open for each lock is what
  // makes two threads of one process exclude each other.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The lock object then holds -1, which its destructor leaves alone.
  if (fd < 0 && errno == ENOENT) return FolderLock(-1);
  if (fd < 0) throw file_failure("cannot lock", folder, where);
  int done;
  do done = ::flock(fd, exclusive ? LOCK_EX : LOCK_SH);
  while (done != 0 && errno == EINTR);
  if (done != 0) {
    const int err = errno;
    ::close(fd);
    throw file_failure("cannot lock", folder, where, err);
  }
  return FolderLock(fd);
}

// --- TextReader ---

bool TextReader::at_end() {
  return in_->peek() == std::char_traits<char>::eof();
}

std::string TextReader::read_line(std::source_location where) {
  std::string line;
  // `getline` fails only when nothing is left to read, so a last line without a line end is still
  // returned: "a\r\nb" gives "a", then "b".
  if (!std::getline(*in_, line))
    throw Failure(failure_number::kFileStore, "Input past end of file", where);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// --- FileStore ---

bool FileStore::folder_exists(const path& folder) const {
  std::error_code ec;
  return std::filesystem::is_directory(folder, ec);
}

void FileStore::create_folder(const path& folder, std::source_location where) const {
  // EEXIST also comes up when a plain file has the name, so the second check accepts it only for a
  // folder.
  if (::mkdir(folder.c_str(), 0755) != 0 && !(errno == EEXIST && folder_exists(folder)))
    throw file_failure("cannot create folder", folder, where);
  // The new folder's name is an entry in its parent, so the parent is what gets noted.
  changes_->note(folder.parent_path());
}

bool FileStore::file_exists(const path& file) const {
  std::error_code ec;
  return std::filesystem::is_regular_file(file, ec);
}

int FileStore::delete_files(const path& folder, std::string_view pattern,
                            std::source_location where) const {
  return delete_files(folder, pattern, {}, where);
}

int FileStore::delete_files(const path& folder, std::string_view pattern,
                            const std::vector<std::string>& keep,
                            std::source_location where) const {
  // Patterns are compared with bare file names, so one with a slash could never match; refusing it
  // shows the caller's mistake instead of returning 0.
  if (pattern.find('/') != std::string_view::npos)
    throw Failure(failure_number::kInvalidArgument,
                  "file pattern names another folder: " + std::string(pattern), where);
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) throw file_failure("cannot list", folder, where, ec.value());
  int removed = 0;
  for (const auto& entry : it) {
    const std::string name = entry.path().filename().string();
    // A temporary file is another request's write under way: its rename
    // would fail. A file gone since the listing is no failure either.
    if (!entry.is_regular_file(ec) || is_temp_name(name) || !matches_pattern(name, pattern) ||
        std::find(keep.begin(), keep.end(), name) != keep.end())
      continue;
    if (std::filesystem::remove(entry.path(), ec))
      ++removed;
    else if (ec)
      throw file_failure("cannot delete", entry.path(), where, ec.value());
  }
  if (removed > 0) changes_->note(folder);
  return removed;
}

void FileStore::delete_file(const path& file, std::source_location where) const {
  std::error_code ec;
  std::filesystem::remove(file, ec);
  // Removing a file that is not there sets no error, so only a real failure gets here.
  if (ec) throw file_failure("cannot delete", file, where, ec.value());
  changes_->note(file.parent_path());
}

void FileStore::write_text_file(const path& file, std::string_view text,
                                std::source_location where) const {
  replace_file(*changes_, file, text, where);
  changes_->note(file.parent_path());
}

PendingFile FileStore::prepare_text_file(const path& file, std::string_view text,
                                         std::source_location where) const {
  // Nothing is noted yet: the target changes only at `commit`, which notes the folder itself.
  return PendingFile(file, write_temp(*changes_, file, text, where), changes_);
}

TextReader FileStore::open_text_file(const path& file, std::source_location where) const {
  auto in = std::make_unique<std::ifstream>(file, std::ios::binary);
  if (!*in) throw file_failure("cannot open", file, where);
  return TextReader(std::move(in));
}

void FileStore::save_bytes(const path& file, std::string_view bytes,
                           std::source_location where) const {
  replace_file(*changes_, file, bytes, where);
  changes_->note(file.parent_path());
}

}  // namespace orvo::store
