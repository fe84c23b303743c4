/*
 * Checks that moving a local time by seconds carries over into other days, months and years, and
 * that the feed and ISO forms of a date name the same zone offset.
 */
#include "base/clock.h"

#include <gtest/gtest.h>
#include <re2/re2.h>

namespace orvo {
namespace {

TEST(Clock, SecondsLaterCrossesDaysMonthsAndLeapYears) {
  const struct {
    LocalTime from;
    long seconds;
    LocalTime to;
  } cases[] = {
      {{2024, 5, 6, 7, 8, 9}, -60, {2024, 5, 6, 7, 7, 9}},
      {{2024, 3, 1, 0, 0, 30}, -60, {2024, 2, 29, 23, 59, 30}},
      {{2023, 12, 31, 23, 59, 59}, 1, {2024, 1, 1, 0, 0, 0}},
      {{2024, 5, 6, 7, 8, 9}, 0, {2024, 5, 6, 7, 8, 9}},
  };
  for (const auto& c : cases) EXPECT_EQ(seconds_later(c.from, c.seconds), c.to) << c.seconds;
}

// The offset depends on the zone of the machine that runs the test, so the pattern asks only for a
// sign and four digits, and the second check stops after 25 characters, just before the zone.
TEST(Clock, Rfc822DatesNameTheDayAndTheZone) {
  const std::string date = rfc822_date({2024, 5, 6, 7, 8, 9});
  EXPECT_TRUE(RE2::FullMatch(date, R"(Mon, 06 May 2024 07:08:09 [+-]\d{4})")) << date;
  EXPECT_EQ(rfc822_date({2000, 1, 1, 0, 0, 0}).substr(0, 25), "Sat, 01 Jan 2000 00:00:00");
}

TEST(Clock, IsoDatesCarryTheZoneOfTheirDay) {
  const LocalTime t{2024, 5, 6, 7, 8, 9};
  const std::string date = iso_date(t);
  EXPECT_TRUE(RE2::FullMatch(date, R"(2024-05-06T07:08:09[+-]\d\d:\d\d)")) << date;
  // The same offset as the feeds give for that moment.
  const std::string feed = rfc822_date(t);
  // Drops the colon from the ISO offset: "+02:00" at position 19 gives "+02" and "00", joined to
  // "+0200", which is what follows the 25 characters and the space in the feed date.
  EXPECT_EQ(date.substr(19, 3) + date.substr(23, 2), feed.substr(26));
}

}  // namespace
}  // namespace orvo
