/*
 * Turns wall times into date texts and shifts them by seconds. The two texts with a zone share one
 * helper, which asks the C library for the offset at that wall time, while the shift uses chrono's
 * calendar and leaves the zone out. The system clock fills the same struct from the current local
 * time.
 */
#include "base/clock.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace orvo {

std::string general_date(const LocalTime& t) {
  char buf[40];
  // Leading zeros and the largest unit first let these texts sort by time for years up to 9999.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return buf;
}

namespace {

// Minutes east of UTC of the server's zone at the wall time `t`.
long offset_minutes_at(const LocalTime& t) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  tm.tm_isdst = -1;  // the zone's rule for that day decides
  const std::time_t moment = std::mktime(&tm);
  std::tm local{};
  // Turned back into local time to read the offset in force at that moment, so summer and winter
  // dates can differ.
  localtime_r(&moment, &local);
  return local.tm_gmtoff / 60;
}

}  // namespace

std::string rfc822_date(const LocalTime& t) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const long offset_minutes = offset_minutes_at(t);
  // Sign and size are split: -210 minutes prints as -0330, from the '-', 210 / 60 and 210 % 60.
  const long zone = std::labs(offset_minutes);
  // c_encoding counts from Sunday as 0, the order of kDays.
  const std::chrono::weekday day{std::chrono::sys_days(std::chrono::year_month_day(
      std::chrono::year(t.year), std::chrono::month(static_cast<unsigned>(t.month)),
      std::chrono::day(static_cast<unsigned>(t.day))))};
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                kDays[day.c_encoding()], t.day, kMonths[(t.month - 1) % 12], t.year, t.hour,
                t.minute, t.second, offset_minutes < 0 ? '-' : '+', zone / 60, zone % 60);
  return buf;
}

std::string iso_date(const LocalTime& t) {
  const long offset_minutes = offset_minutes_at(t);
  const long zone = std::labs(offset_minutes);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", t.year, t.month,
                t.day, t.hour, t.minute, t.second, offset_minutes < 0 ? '-' : '+', zone / 60,
                zone % 60);
  return buf;
}

LocalTime seconds_later(const LocalTime& t, long seconds) {
  using namespace std::chrono;
  const sys_days day = year_month_day(year(t.year), month(static_cast<unsigned>(t.month)),
                                      std::chrono::day(static_cast<unsigned>(t.day)));
  const sys_seconds moment =
      day + hours(t.hour) + minutes(t.minute) + std::chrono::seconds(t.second + seconds);
  // floor, unlike truncation, keeps the time of day from going negative before 1970: 1970-01-01
  // 00:00:10 less 20 seconds is -10, which floors to 1969-12-31 and leaves 86,390 seconds,
  // 23:59:50.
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
  // localtime_r fills the caller's own struct, so threads share no result buffer.
  localtime_r(&now, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace orvo
