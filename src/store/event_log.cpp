#include "store/event_log.h"

#include <syslog.h>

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
    std::lock_guard lock(mutex_);
    if (std::FILE* f = std::fopen(file_.c_str(), "a")) {
      std::fprintf(f, "%s %s\n", local_timestamp().c_str(), line.c_str());
      std::fclose(f);
    }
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
