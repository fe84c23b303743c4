#include "console/frame/event_marks.h"

#include <algorithm>
#include <deque>
#include <fstream>

#include "store/event_marks.h"

namespace orvo::console {

namespace {

std::uintmax_t mark_of(store::Database& db, const std::string& user) {
  store::event_marks::make_table(db);
  store::Cursor c = store::event_marks::read_to(db, user);
  return c.eof() ? 0 : static_cast<std::uintmax_t>(std::max<std::int64_t>(0, c.field(0).integer()));
}

std::uintmax_t size_of(const std::filesystem::path& log) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(log, error);
  return error ? 0 : size;
}

// A log shorter than the mark was replaced: all of it is new.
std::uintmax_t start_of_new(std::uintmax_t mark, std::uintmax_t size) {
  return mark > size ? 0 : mark;
}

}  // namespace

long new_event_lines(store::Database& db, const std::filesystem::path& log,
                     const std::string& user) {
  const std::uintmax_t size = size_of(log);
  const std::uintmax_t from = start_of_new(mark_of(db, user), size);
  std::ifstream in(log, std::ios::binary);
  if (!in || from >= size) return 0;
  in.seekg(static_cast<std::streamoff>(from));
  long lines = 0;
  char buffer[1 << 16];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
    lines += static_cast<long>(std::count(buffer, buffer + in.gcount(), '\n'));
  return lines;
}

std::vector<EventLine> read_event_lines(store::Database& db, const std::filesystem::path& log,
                                        const std::string& user, size_t limit) {
  std::ifstream in(log, std::ios::binary);
  std::uintmax_t end = 0;
  std::deque<EventLine> last;
  if (in) {
    const std::uintmax_t from = start_of_new(mark_of(db, user), size_of(log));
    std::string line;
    std::uintmax_t at = 0;
    // Only whole lines count: one the log is still writing is read next time.
    while (std::getline(in, line) && !in.eof()) {
      at += line.size() + 1;
      last.push_back({line, at > from});
      if (last.size() > limit) last.pop_front();
      end = at;
    }
  }
  store::event_marks::make_table(db);
  store::event_marks::set_read_to(db, user, static_cast<std::int64_t>(end));
  return {last.rbegin(), last.rend()};
}

EventPage read_event_page(store::Database& db, const std::filesystem::path& log,
                          const std::string& user, long page, long per_page) {
  EventPage result;
  long lines = 0;
  {
    std::ifstream in(log, std::ios::binary);
    std::string line;
    // Whole lines only, as `read_event_lines` counts them.
    while (std::getline(in, line) && !in.eof()) ++lines;
  }
  result.total = lines;
  result.pages = std::max(1L, (lines + per_page - 1) / per_page);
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
