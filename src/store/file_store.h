// The site's files: folders, text pages and downloaded bytes on the local
// file system.
//
// Pages and downloads are written to a temporary file in the target folder and
// renamed over the old file when complete, so a reader (or a crash) never sees
// half a page. Text is UTF-8, written as given. Temporary files are named
// "." + the target's name + kTempMarker + the writer's tag (`temp_writer_tag`)
// + a hex number (counted from a random start made once per store), so that
// `remove_temp_files` can tell a crash's leftovers from another server's
// write under way in a shared folder. Hidden names: never served.
//
// A change is durable (it outlives a power loss) only after `sync`: a request
// makes its changes, then syncs once before it answers, which costs one flush
// per file system instead of one per file.
//
// Every operation that cannot do its job throws `orvo::Failure` naming the path
// and the reason, with the caller's source line. A store and its copies share
// the record of what they changed, under a lock, so they may be used from
// several threads at once.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvo::store {

using std::filesystem::path;

// What a store and its copies changed since their last sync.
struct StoreChanges;

// A page being written. Text reaches the file only at `close`; a writer
// destroyed without `close` (an operation that failed half-way) leaves the old
// file as it was.
class TextWriter {
 public:
  TextWriter(TextWriter&&) noexcept;
  TextWriter& operator=(TextWriter&&) noexcept;
  ~TextWriter();

  void write(std::string_view text) { text_ += text; }
  void write_line(std::string_view text) {
    text_ += text;
    text_ += "\r\n";
  }
  // Writes the file and replaces the old one.
  void close(std::source_location where = std::source_location::current());

 private:
  friend class FileStore;
  TextWriter(path target, std::shared_ptr<StoreChanges> changes)
      : target_(std::move(target)), changes_(std::move(changes)) {}

  path target_;
  std::shared_ptr<StoreChanges> changes_;
  std::string text_;
  bool open_ = true;
};

// A text file read line by line; line ends ("\n" or "\r\n") are removed.
class TextReader {
 public:
  bool at_end();
  std::string read_line(std::source_location where = std::source_location::current());

 private:
  friend class FileStore;
  explicit TextReader(std::unique_ptr<std::ifstream> in) : in_(std::move(in)) {}

  std::unique_ptr<std::ifstream> in_;
};

// A file written in full under a temporary name beside its target, for a
// caller that renames it in only if a condition still holds then (checked
// under a lock that those who change the condition take too). `commit`
// renames it over the target; destroyed uncommitted, it is removed and the
// target is left as it was.
class PendingFile {
 public:
  PendingFile(PendingFile&&) noexcept;
  PendingFile& operator=(PendingFile&&) noexcept;
  ~PendingFile();

  const path& target() const { return target_; }
  void commit(std::source_location where = std::source_location::current());

 private:
  friend class FileStore;
  PendingFile(path target, path temp, std::shared_ptr<StoreChanges> changes)
      : target_(std::move(target)), temp_(std::move(temp)), changes_(std::move(changes)) {}

  path target_, temp_;  // temp_ empty once committed or dropped
  std::shared_ptr<StoreChanges> changes_;
};

// A lock on a folder, between threads and processes alike: shared by those
// who put files in, held alone by one who takes files out, so that a check
// made under it holds until the files are in or out. Released when destroyed.
// A folder that is not there is not locked (there is nothing to take out).
// `lock_folder` takes it on the folder itself, which holds on one machine;
// one held elsewhere (in a database that several servers share, see
// store/folder_locks.h) comes as a `Held` that gives it up when it goes.
class FolderLock {
 public:
  struct Held {
    virtual ~Held() = default;
  };
  explicit FolderLock(std::unique_ptr<Held> held) : held_(std::move(held)) {}
  FolderLock(FolderLock&& other) noexcept
      : fd_(std::exchange(other.fd_, -1)), held_(std::move(other.held_)) {}
  FolderLock& operator=(FolderLock&&) = delete;
  ~FolderLock();

 private:
  friend class FileStore;
  explicit FolderLock(int fd) : fd_(fd) {}
  int fd_ = -1;
  std::unique_ptr<Held> held_;
};

inline constexpr std::string_view kTempMarker = ".tmp";

class FileStore {
 public:
  FileStore();

  bool folder_exists(const path& folder) const;
  // Creates one folder level; its parent must exist. An existing folder is left as is.
  void create_folder(const path& folder,
                     std::source_location where = std::source_location::current()) const;
  bool file_exists(const path& file) const;

  // Deletes the files of `folder` whose names match `pattern`, where "*"
  // stands for any run of characters (a pattern without "*" names one file).
  // Sub-folders are never touched. Returns how many files went.
  int delete_files(const path& folder, std::string_view pattern,
                   std::source_location where = std::source_location::current()) const;
  // The same, sparing the files named in `keep`.
  int delete_files(const path& folder, std::string_view pattern,
                   const std::vector<std::string>& keep,
                   std::source_location where = std::source_location::current()) const;

  // Deletes one file; a file that is not there is no failure.
  void delete_file(const path& file,
                   std::source_location where = std::source_location::current()) const;

  TextWriter create_text_file(const path& file) const { return TextWriter(file, changes_); }
  // The whole text written at once, with the same replace-when-complete rule.
  void write_text_file(const path& file, std::string_view text,
                       std::source_location where = std::source_location::current()) const;
  // The same text written, for a rename in later (see `PendingFile`).
  PendingFile prepare_text_file(const path& file, std::string_view text,
                                std::source_location where = std::source_location::current()) const;
  TextReader open_text_file(const path& file,
                            std::source_location where = std::source_location::current()) const;
  void save_bytes(const path& file, std::string_view bytes,
                  std::source_location where = std::source_location::current()) const;

  // Waits for the lock on `folder`: `exclusive` to take files out, else shared.
  FolderLock lock_folder(const path& folder, bool exclusive,
                         std::source_location where = std::source_location::current()) const;

  // Makes every change made through this store or its copies since the last
  // `sync` durable: written files, their names, new folders and deletions.
  // Nothing changed: nothing to do.
  void sync(std::source_location where = std::source_location::current()) const;

 private:
  std::shared_ptr<StoreChanges> changes_;
};

// The part of a temporary name that names its writer, process `pid` of this
// machine: "SPACE-PID-", SPACE a hash of this boot and process-id namespace.
std::string temp_writer_tag(pid_t pid);

// No write of a page takes this long: a temporary file older is a leftover.
inline constexpr std::chrono::seconds kTempFileAge{3600};

// Deletes the temporary files that writes cut short (a crash, a kill) left
// in `root` and the folders below it, for a start-up: those whose writer was
// a process of this machine that is gone, and any older than `older_than`
// (another machine's, or an older version's). Another live server's writes
// in the same folder are left alone. Returns how many went.
int remove_temp_files(const path& root, std::chrono::seconds older_than = kTempFileAge);

// Whether `name` is that of a temporary file of this store's writes.
bool is_temp_file_name(std::string_view name);
// Whether `file` is a temporary file that a write cut short left behind, by
// the rule of `remove_temp_files`.
bool is_left_temp_file(const path& file, std::chrono::seconds older_than = kTempFileAge);

// Whether `name` matches `pattern`, "*" standing for any run of characters.
bool matches_pattern(std::string_view name, std::string_view pattern);

}  // namespace orvo::store
