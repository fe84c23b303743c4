#include "base/date_text.h"

#include <charconv>

#include "base/text.h"

namespace orvo {

namespace {

// Reads digits up to one of `ends` (or the end); advances `s` past the separator.
// Only digits: a sign would let "-1" through as an hour that no date list ever matches.
std::optional<int> number(std::string_view& s, std::string_view ends) {
  size_t n = 0;
  while (n < s.size() && ends.find(s[n]) == std::string_view::npos) ++n;
  if (n == 0 || n > 4 || s.substr(0, n).find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  // A separator with nothing after it ("2005-3-1-", "8:00:") ends no part.
  if (n + 1 == s.size()) return std::nullopt;
  int value = 0;
  std::from_chars(s.data(), s.data() + n, value);
  s.remove_prefix(n < s.size() ? n + 1 : n);
  return value;
}

int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<DateText> parse_date_text(std::string_view text) {
  std::string_view s = text::trim(text);
  const size_t blank = s.find(' ');
  std::string_view date = s.substr(0, blank);
  std::string_view time =
      blank == std::string_view::npos ? std::string_view() : text::trim(s.substr(blank));
  const char sep = date.find('/') != std::string_view::npos ? '/' : '-';
  const std::string seps(1, sep);
  const auto y = number(date, seps), m = number(date, seps), d = number(date, seps);
  if (!y || !m || !d || !date.empty()) return std::nullopt;
  DateText out;
  out.time.year = *y;
  out.time.month = *m;
  out.time.day = *d;
  if (*y < 1 || *m < 1 || *m > 12 || *d < 1 || *d > days_in_month(*y, *m)) return std::nullopt;
  if (!time.empty()) {
    const auto h = number(time, ":"), mi = number(time, ":");
    const auto sec = time.empty() ? std::optional<int>(0) : number(time, ":");
    if (!h || !mi || !sec || !time.empty() || *h > 23 || *mi > 59 || *sec > 59) return std::nullopt;
    out.time.hour = *h;
    out.time.minute = *mi;
    out.time.second = *sec;
    out.has_time = true;
  }
  return out;
}

}  // namespace orvo
