// The system event log: where the common error handler records failures.
//
// `write_entry` never throws: a log that cannot be written must not turn one
// failure into two. Entries are single lines; line breaks inside an entry are
// written as spaces.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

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
// processes' logs on the same file.
class FileEventLog final : public EventLog {
 public:
  explicit FileEventLog(std::filesystem::path file, bool use_syslog = true);
  void write_entry(std::string_view text) noexcept override;

 private:
  std::filesystem::path file_;
  bool use_syslog_;
  std::mutex mutex_;
};

// Keeps the entries in memory, for tests.
class MemoryEventLog final : public EventLog {
 public:
  void write_entry(std::string_view text) noexcept override;
  const std::vector<std::string>& entries() const { return entries_; }

 private:
  std::vector<std::string> entries_;
};

// "YYYY-MM-DD HH:MM:SS" of the local clock now.
std::string local_timestamp();

}  // namespace orvo::store
