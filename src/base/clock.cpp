#include "base/clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace orvo {

std::string general_date(const LocalTime& t) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return buf;
}

LocalTime seconds_later(const LocalTime& t, long seconds) {
  using namespace std::chrono;
  const sys_days day = year_month_day(year(t.year), month(static_cast<unsigned>(t.month)),
                                      std::chrono::day(static_cast<unsigned>(t.day)));
  const sys_seconds moment =
      day + hours(t.hour) + minutes(t.minute) + std::chrono::seconds(t.second + seconds);
  const sys_days new_day = floor<days>(moment);
  const year_month_day ymd(new_day);
  const hh_mm_ss<std::chrono::seconds> time(moment - new_day);
  return {static_cast<int>(ymd.year()),
          static_cast<int>(unsigned(ymd.month())),
          static_cast<int>(unsigned(ymd.day())),
          static_cast<int>(time.hours().count()),
          static_cast<int>(time.minutes().count()),
          static_cast<int>(time.seconds().count())};
}

LocalTime SystemClock::now() const {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace orvo
