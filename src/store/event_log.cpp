#include "store/event_log.h"

#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace orvo::store {

namespace {

std::string one_line(std::string_view text) {
  std::string line(text);
  for (char& c : line)
    if (c == '\r' || c == '\n') c = ' ';
  return line;
}

// One write for the whole line: appends of one write each never mix, also
// with another process's (a second server, `orvopro render`) on the file.
void append_line(const std::filesystem::path& file, const std::string& line) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  for (size_t done = 0; done < line.size();) {
    const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
}

}  // namespace

std::string local_timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

FileEventLog::FileEventLog(std::filesystem::path file, bool use_syslog)
    : file_(std::move(file)), use_syslog_(use_syslog) {}

void FileEventLog::write_entry(std::string_view text) noexcept {
  try {
    const std::string line = one_line(text);
    const std::string entry = local_timestamp() + " " + line + "\n";
    std::lock_guard lock(mutex_);
    append_line(file_, entry);
    if (use_syslog_) syslog(LOG_USER | LOG_ERR, "%s", line.c_str());
  } catch (...) {
    // Nowhere left to report to.
  }
}

void MemoryEventLog::write_entry(std::string_view text) noexcept {
  try {
    entries_.push_back(one_line(text));
  } catch (...) {
  }
}

}  // namespace orvo::store
