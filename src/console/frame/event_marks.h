// How far each user has read the event log (data/events.log), so the home
// can count the error lines that are new to him. Each line of the log is one
// error entry. The mark is a byte offset kept in the console's own table
// `ConsoleEventMark` (made on first use); a log that has become shorter than
// the mark was replaced, and is new from its start.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "store/database.h"

namespace orvo::console {

// The lines of the log after the user's mark; 0 when there is no log.
long new_event_lines(store::Database& db, const std::filesystem::path& log,
                     const std::string& user);

struct EventLine {
  std::string text;
  bool is_new = false;
};

// The last `limit` lines of the log, newest first, each marked new when it
// lies after the user's mark; the user's mark then moves to the log's end.
std::vector<EventLine> read_event_lines(store::Database& db, const std::filesystem::path& log,
                                        const std::string& user, size_t limit);

struct EventPage {
  std::vector<EventLine> lines;  // newest first
  long total = 0;                // whole lines in the log
  long pages = 1;                // at least one, for an empty log
  long page = 1;                 // the one shown, within 1..pages
};

// Page `page` (from 1, the newest) of the log, `per_page` lines a page, each
// marked new as above; a page past the last gives the last. The user's mark
// then moves to the log's end.
EventPage read_event_page(store::Database& db, const std::filesystem::path& log,
                          const std::string& user, long page, long per_page);

}  // namespace orvo::console
