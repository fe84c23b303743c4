/*
 * Turns reported texts into dated lines of a log file, and names and finds the logs of servers
 * that share a folder. An entry loses its line breaks, then passes the repeat filter under the
 * log's mutex; the lines the filter hands back are appended to the file and, if asked, sent to
 * syslog. Held counts leave the filter the same way, through a background thread, a flush or the
 * destructor. The path functions need no log object: one builds a server's file name, another
 * takes the id back out.
 */
#include "store/event_log.h"

#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

#include <algorithm>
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
  // Opened anew for each line, so a log moved or deleted meanwhile is created again by the next
  // entry.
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

FileEventLog::~FileEventLog() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  wake_.notify_all();
  // Joined with the mutex free, as the thread must retake it to leave its wait; the final flush
  // then has no rival.
  if (counter_.joinable()) counter_.join();
  flush();
}

void FileEventLog::write_entry(std::string_view text) noexcept {
  try {
    const std::string line = one_line(text);
    std::lock_guard lock(mutex_);
    // Filtered and written under one lock, so lines reach the file in the order the filter saw
    // them.
    write_lines(repeats_.take(line, RepeatFilter::Clock::now()));
    // Without it a count would wait for the next line, which may never come.
    if (repeats_.holding() && !counter_.joinable())
      counter_ = std::thread([this] { write_counts_when_due(); });
  } catch (...) {
    // Nowhere left to report to.
  }
}

void FileEventLog::flush() noexcept {
  try {
    std::lock_guard lock(mutex_);
    write_lines(repeats_.drain());
  } catch (...) {
    // Nowhere left to report to.
  }
}

void FileEventLog::write_counts_when_due() {
  std::unique_lock lock(mutex_);
  while (!ending_) {
    // The wait gives up the mutex, so writers go on meanwhile; an early wake-up only asks the
    // filter sooner.
    wake_.wait_for(lock, std::chrono::seconds(1));
    if (ending_) return;
    try {
      write_lines(repeats_.due(RepeatFilter::Clock::now()));
    } catch (...) {
      // Nowhere left to report to; the next round tries again.
    }
  }
}

// Callers hold `mutex_`. The time is that of writing, so a held count is dated when it comes out.
void FileEventLog::write_lines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    append_line(file_, local_timestamp() + " " + line + "\n");
    // Passed through "%s" so that a percent sign in an entry is not read as a format.
    if (use_syslog_) syslog(LOG_USER | LOG_ERR, "%s", line.c_str());
  }
}

namespace {

constexpr std::string_view kServerLogPrefix = "-";

bool id_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

}  // namespace

std::filesystem::path server_event_log(const std::filesystem::path& common,
                                       std::string_view server_id) {
  // With data/events.log, the id "web 1/a" gives data/events-web1a.log.
  std::string id;
  for (const char c : server_id)
    if (id_char(c)) id += c;
  return common.parent_path() / (common.stem().string() + std::string(kServerLogPrefix) + id +
                                 common.extension().string());
}

std::string event_log_server(const std::filesystem::path& common,
                             const std::filesystem::path& log) {
  // For events.log the stem is "events-": "events-web1" gives "web1", while "events" is too short
  // and gives "".
  const std::string stem = common.stem().string() + std::string(kServerLogPrefix);
  const std::string name = log.stem().string();
  if (log.extension() != common.extension() || name.size() <= stem.size() ||
      name.compare(0, stem.size(), stem) != 0)
    return "";
  return name.substr(stem.size());
}

std::vector<std::filesystem::path> event_log_files(const std::filesystem::path& common) {
  std::vector<std::filesystem::path> logs;
  std::error_code error;
  if (std::filesystem::is_regular_file(common, error)) logs.push_back(common);
  std::vector<std::filesystem::path> servers;
  for (std::filesystem::directory_iterator it(common.parent_path(), error), end;
       !error && it != end; it.increment(error)) {
    const std::string server = event_log_server(common, it->path());
    // An id as `server_event_log` writes it, so that no other file is read.
    if (!server.empty() && std::all_of(server.begin(), server.end(), id_char) &&
        it->is_regular_file(error))
      servers.push_back(it->path());
  }
  // Directory order is unspecified; sorting apart from `common` keeps that one first.
  std::sort(servers.begin(), servers.end());
  logs.insert(logs.end(), servers.begin(), servers.end());
  return logs;
}

void MemoryEventLog::write_entry(std::string_view text) noexcept {
  try {
    // Cleaned like a file entry, but with no time and no repeat filter.
    entries_.push_back(one_line(text));
  } catch (...) {
  }
}

}  // namespace orvo::store
