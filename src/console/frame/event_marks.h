// How far each user has read the event log, so the home can count the error
// lines that are new to him. The log is data/events.log and, where several
// servers share the instance, each server's own file beside it
// (store::event_log_files); each line of one is one error entry. The mark is
// a byte offset per user and file, kept in the console's own table
// `ConsoleEventMark` (made on first use); a file that has become shorter
// than its mark was replaced, and is new from its start.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "store/database.h"

namespace orvo::console {

// `log` is the instance's common log (data/events.log) in each of these.

// The lines of the logs after the user's marks; 0 when there is no log.
long new_event_lines(store::Database& db, const std::filesystem::path& log,
                     const std::string& user);

struct EventLine {
  std::string text;
  bool is_new = false;
  std::string server;  // the server whose log it is in; "" for the common log
};

// The last `limit` lines of the logs, newest first (merged by the time that
// begins each line), each marked new when it lies after the user's mark of
// its file; the user's marks then move to the files' ends.
std::vector<EventLine> read_event_lines(store::Database& db, const std::filesystem::path& log,
                                        const std::string& user, size_t limit);

struct EventPage {
  std::vector<EventLine> lines;  // newest first
  long total = 0;                // whole lines in the logs
  long pages = 1;                // at least one, for an empty log
  long page = 1;                 // the one shown, within 1..pages
};

// Page `page` (from 1, the newest) of the logs, `per_page` lines a page, each
// marked new as above; a page past the last gives the last. The user's marks
// then move to the files' ends.
EventPage read_event_page(store::Database& db, const std::filesystem::path& log,
                          const std::string& user, long page, long per_page);

}  // namespace orvo::console
