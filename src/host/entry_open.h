// Opening the entries of a folder one name at a time, without following a
// link and without ever opening for reading a file that was not checked
// first.
//
// An entry is first opened as a path only (O_PATH): such a descriptor reads
// nothing, and closing it leaves the process's POSIX locks on the file alone
// (closing any other descriptor of a file drops them all, the database's
// too). Only once it has been checked is the same file opened for reading.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <string>
#include <utility>

namespace orvo::host {

// An open file, closed with the last copy of its handle.
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle();
  FileHandle(FileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileHandle& operator=(FileHandle&& other) noexcept;
  int fd() const { return fd_; }
  bool is_open() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Where a file is on its device; equal for every name and link of it.
struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const FileId&) const = default;
};

inline FileId id_of(const struct stat& st) {
  return {st.st_dev, st.st_ino};
}

class EntryOpener {
 public:
  // The folder `path` itself, as a path-only descriptor (links on the way
  // to it are the operator's and are followed). Closed on failure.
  FileHandle open_folder(const std::string& path) const;

  // The entry `name` of the folder `dir` as a path-only descriptor, with its
  // status in `st`. Closed when `name` is not one plain name ("", ".", "..",
  // a "/" in it), when it is not there, and when it is a symbolic link.
  FileHandle open_entry(int dir, const std::string& name, struct stat& st) const;

  // The entry at `relative` ("a/b.htm") below the folder `dir` as a
  // path-only descriptor, with its status, in one step: refused when any
  // name on the way is a symbolic link or leads out of `dir`. Closed where
  // the kernel cannot do that in one step; the caller then goes name by name.
  FileHandle open_beneath(int dir, const std::string& relative, struct stat& st) const;

  // The file that the path-only descriptor `entry` (the entry `name` of
  // `dir`) stands for, opened for reading, non-blocking. Closed on failure,
  // and never a file other than `entry`'s.
  FileHandle open_for_reading(int entry, int dir, const std::string& name) const;

 private:
  // Left unset where the kernel has no openat2: one name at a time with
  // O_NOFOLLOW holds as well.
  mutable std::atomic<bool> openat2_missing_{false};
};

}  // namespace orvo::host
