#include "host/entry_open.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace orvo::host {

namespace {

bool plain_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// -1 with errno ENOSYS where the kernel lacks openat2.
int openat2_beneath(int dir, const std::string& name) {
#ifdef SYS_openat2
  open_how how{};
  how.flags = O_PATH | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  return static_cast<int>(::syscall(SYS_openat2, dir, name.c_str(), &how, sizeof how));
#else
  errno = ENOSYS;
  return -1;
#endif
}

bool same_file(int a, int b) {
  struct stat sa, sb;
  return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && id_of(sa) == id_of(sb);
}

}  // namespace

FileHandle::~FileHandle() {
  if (fd_ >= 0) ::close(fd_);
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileHandle EntryOpener::open_folder(const std::string& path) const {
  return FileHandle(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

FileHandle EntryOpener::open_entry(int dir, const std::string& name, struct stat& st) const {
  if (!plain_name(name)) return FileHandle(-1);
  int fd = -1;
  if (!openat2_missing_) {
    fd = openat2_beneath(dir, name);
    // Seen once, the answer holds for the process; a race between threads
    // only costs one more try.
    if (fd < 0 && errno == ENOSYS) openat2_missing_ = true;
  }
  if (openat2_missing_) fd = ::openat(dir, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  FileHandle entry(fd);
  // With O_NOFOLLOW a link opens as the link itself: refused here.
  if (!entry.is_open() || ::fstat(entry.fd(), &st) != 0 || S_ISLNK(st.st_mode))
    return FileHandle(-1);
  return entry;
}

FileHandle EntryOpener::open_beneath(int dir, const std::string& relative, struct stat& st) const {
  if (openat2_missing_ || relative.empty() || relative.front() == '/') return FileHandle(-1);
  FileHandle entry(openat2_beneath(dir, relative));
  if (!entry.is_open() || ::fstat(entry.fd(), &st) != 0) return FileHandle(-1);
  return entry;
}

FileHandle EntryOpener::open_for_reading(int entry, int dir, const std::string& name) const {
  // Through /proc the very file checked is opened, whatever has been put
  // under its name since.
  const std::string self = "/proc/self/fd/" + std::to_string(entry);
  FileHandle file(::open(self.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!file.is_open() && errno == ENOENT)
    // Without /proc, by its name again; a file put in its place between
    // the check and this open is caught after it, not before.
    file = FileHandle(::openat(dir, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  if (!file.is_open() || !same_file(file.fd(), entry)) return FileHandle(-1);
  return file;
}

}  // namespace orvo::host
