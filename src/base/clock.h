// The server's local clock, behind an interface so that tests can set the time.
#pragma once

#include <mutex>
#include <string>

namespace orvo {

struct LocalTime {
  int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  friend bool operator==(const LocalTime&, const LocalTime&) = default;
};

// "YYYY-MM-DD HH:MM:SS": the general date-and-time text, also the stored form of dates.
std::string general_date(const LocalTime& t);

// The date of mail and feeds (RFC 822 with a four-digit year), in the
// server's time zone as it stood at `t`: "Sun, 06 May 2024 07:08:09 +0200".
std::string rfc822_date(const LocalTime& t);

// The same moment in ISO 8601, as pages' metadata gives it: "2024-05-06T07:08:09+02:00".
std::string iso_date(const LocalTime& t);

// The wall time `seconds` later (earlier when negative), by the calendar
// alone: a day has 86,400 seconds whatever the clocks of the zone do.
LocalTime seconds_later(const LocalTime& t, long seconds);

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime now() const = 0;
};

class SystemClock final : public Clock {
 public:
  LocalTime now() const override;
};

// Stands still at the time it is given; tests move it by hand, from their
// own thread while the server's threads read it.
class FixedClock final : public Clock {
 public:
  explicit FixedClock(LocalTime t) : time_(t) {}
  LocalTime now() const override {
    std::lock_guard lock(mutex_);
    return time_;
  }
  void set(LocalTime t) {
    std::lock_guard lock(mutex_);
    time_ = t;
  }

 private:
  mutable std::mutex mutex_;
  LocalTime time_;
};

}  // namespace orvo
