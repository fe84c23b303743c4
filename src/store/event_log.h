// The system event log: where the common error handler records failures.
// Each server sharing an instance writes its own file (`server_event_log`);
// the console reads them all (`event_log_files`).
//
// `write_entry` never throws: a log that cannot be written must not turn one
// failure into two. Entries are single lines; line breaks inside an entry are
// written as spaces.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "store/repeat_filter.h"

namespace orvo::store {

class EventLog {
 public:
  virtual ~EventLog() = default;
  virtual void write_entry(std::string_view text) noexcept = 0;
};

// Appends each entry, after its local date and time, as one line to a file
// (the instance's data/events.log), and sends it to syslog as an error.
// Thread-safe: a process makes one and hands it to everything that writes
// (the HTTP host, its request threads, the site's pages, the helpers). Each
// line goes to the file in one append, so lines stay whole also beside other
// processes' logs on the same file. Repeats are held back and counted (see
// store/repeat_filter.h); a thread of the log's own writes the counts a
// window later, and those still held back are written by `flush` and when
// the log goes.
class FileEventLog final : public EventLog {
 public:
  explicit FileEventLog(std::filesystem::path file, bool use_syslog = true);
  ~FileEventLog() override;
  void write_entry(std::string_view text) noexcept override;
  // Writes the counts held back now, for a server whose writers have ended.
  void flush() noexcept;

 private:
  void write_lines(const std::vector<std::string>& lines);
  void write_counts_when_due();

  std::filesystem::path file_;
  bool use_syslog_;
  std::mutex mutex_;
  RepeatFilter repeats_;
  std::condition_variable wake_;
  bool ending_ = false;
  std::thread counter_;  // started at the first line held back
};

// Keeps the entries in memory, for tests.
class MemoryEventLog final : public EventLog {
 public:
  void write_entry(std::string_view text) noexcept override;
  const std::vector<std::string>& entries() const { return entries_; }

 private:
  std::vector<std::string> entries_;
};

// The log of the server `server_id` among several that share the instance:
// "events-ID.log" beside `common` (data/events.log), which a server without
// an id writes. Only letters, digits, "-" and "_" of the id are kept.
std::filesystem::path server_event_log(const std::filesystem::path& common,
                                       std::string_view server_id);
// `common` and every server's log beside it, `common` first, then by name;
// only those that are there.
std::vector<std::filesystem::path> event_log_files(const std::filesystem::path& common);
// The server a log of `event_log_files` is of; "" for `common`.
std::string event_log_server(const std::filesystem::path& common, const std::filesystem::path& log);

// "YYYY-MM-DD HH:MM:SS" of the local clock now.
std::string local_timestamp();

}  // namespace orvo::store
