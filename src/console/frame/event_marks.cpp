#include "console/frame/event_marks.h"

#include <algorithm>
#include <deque>
#include <fstream>

#include "store/event_log.h"
#include "store/event_marks.h"

namespace orvo::console {

namespace {

namespace fs = std::filesystem;

// "YYYY-MM-DD HH:MM:SS", which every line begins with and sorts by.
constexpr size_t kTimeLength = 19;

// The common log keeps the user's own name as its key, as before there were
// servers' logs; a server's log adds its id after a tab, which no user name holds.
std::string mark_key(const std::string& user, const std::string& server) {
  return server.empty() ? user : user + "\t" + server;
}

std::uintmax_t mark_of(store::Database& db, const std::string& key) {
  store::Cursor c = store::event_marks::read_to(db, key);
  return c.eof() ? 0 : static_cast<std::uintmax_t>(std::max<std::int64_t>(0, c.field(0).integer()));
}

std::uintmax_t size_of(const fs::path& log) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(log, error);
  return error ? 0 : size;
}

// A log shorter than the mark was replaced: all of it is new.
std::uintmax_t start_of_new(std::uintmax_t mark, std::uintmax_t size) {
  return mark > size ? 0 : mark;
}

long lines_after(const fs::path& log, std::uintmax_t mark) {
  const std::uintmax_t size = size_of(log);
  const std::uintmax_t from = start_of_new(mark, size);
  std::ifstream in(log, std::ios::binary);
  if (!in || from >= size) return 0;
  in.seekg(static_cast<std::streamoff>(from));
  long lines = 0;
  char buffer[1 << 16];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
    lines += static_cast<long>(std::count(buffer, buffer + in.gcount(), '\n'));
  return lines;
}

// The last `limit` whole lines of one log, oldest first; `end` is where the
// last of them ends.
std::deque<EventLine> last_lines(const fs::path& log, const std::string& server,
                                 std::uintmax_t mark, size_t limit, std::uintmax_t& end) {
  std::deque<EventLine> last;
  std::ifstream in(log, std::ios::binary);
  end = 0;
  if (!in) return last;
  const std::uintmax_t from = start_of_new(mark, size_of(log));
  std::string line;
  std::uintmax_t at = 0;
  // Only whole lines count: one the log is still writing is read next time.
  while (std::getline(in, line) && !in.eof()) {
    at += line.size() + 1;
    last.push_back({line, at > from, server});
    if (last.size() > limit) last.pop_front();
    end = at;
  }
  return last;
}

long whole_lines(const fs::path& log) {
  std::ifstream in(log, std::ios::binary);
  std::string line;
  long lines = 0;
  // Whole lines only, as `last_lines` counts them.
  while (std::getline(in, line) && !in.eof()) ++lines;
  return lines;
}

}  // namespace

long new_event_lines(store::Database& db, const fs::path& log, const std::string& user) {
  store::event_marks::make_table(db);
  long lines = 0;
  for (const fs::path& file : store::event_log_files(log))
    lines += lines_after(file, mark_of(db, mark_key(user, store::event_log_server(log, file))));
  return lines;
}

std::vector<EventLine> read_event_lines(store::Database& db, const fs::path& log,
                                        const std::string& user, size_t limit) {
  store::event_marks::make_table(db);
  std::vector<EventLine> merged;
  for (const fs::path& file : store::event_log_files(log)) {
    const std::string server = store::event_log_server(log, file);
    const std::string key = mark_key(user, server);
    std::uintmax_t end = 0;
    // The newest `limit` of all are among the newest `limit` of each file.
    std::deque<EventLine> last = last_lines(file, server, mark_of(db, key), limit, end);
    merged.insert(merged.end(), std::make_move_iterator(last.begin()),
                  std::make_move_iterator(last.end()));
    store::event_marks::set_read_to(db, key, static_cast<std::int64_t>(end));
  }
  // Stable: lines of one second keep their order within their file.
  std::stable_sort(merged.begin(), merged.end(), [](const EventLine& a, const EventLine& b) {
    return a.text.compare(0, kTimeLength, b.text, 0, kTimeLength) < 0;
  });
  const size_t from = merged.size() > limit ? merged.size() - limit : 0;
  return {merged.rbegin(), merged.rend() - static_cast<long>(from)};
}

EventPage read_event_page(store::Database& db, const fs::path& log, const std::string& user,
                          long page, long per_page) {
  EventPage result;
  for (const fs::path& file : store::event_log_files(log)) result.total += whole_lines(file);
  result.pages = std::max(1L, (result.total + per_page - 1) / per_page);
  result.page = std::clamp(page, 1L, result.pages);
  // The newest lines down to the page's oldest, then the page's own from them.
  const size_t keep = static_cast<size_t>(result.page * per_page);
  std::vector<EventLine> newest = read_event_lines(db, log, user, keep);
  const size_t from = std::min(newest.size(), static_cast<size_t>((result.page - 1) * per_page));
  result.lines.assign(std::make_move_iterator(newest.begin() + static_cast<long>(from)),
                      std::make_move_iterator(newest.end()));
  return result;
}

}  // namespace orvo::console
