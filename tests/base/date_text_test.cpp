/*
 * Feeds parse_date_text a table of accepted and refused texts. Accepted rows are compared by time
 * and by whether a time of day was written; refused rows need only come back empty.
 */
#include "base/date_text.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Signs, a missing minute, trailing separators and values out of range are all refused, and the
// day is checked against its month and year: 2004-2-29 passes, while 2005-2-29 does not.
TEST(ParseDateText, OnlyRealDatesAndTimesOfDay) {
  const struct {
    const char* text;
    bool is_date;
    LocalTime time;
    bool has_time;
  } cases[] = {
      {"2005-3-1", true, {2005, 3, 1, 0, 0, 0}, false},
      {"2005/03/01", true, {2005, 3, 1, 0, 0, 0}, false},
      {" 2005-03-01 09:30:05 ", true, {2005, 3, 1, 9, 30, 5}, true},
      {"2005-3-1 8:00", true, {2005, 3, 1, 8, 0, 0}, true},
      {"2004-2-29 23:59:59", true, {2004, 2, 29, 23, 59, 59}, true},
      {"2005-03-01 00:00:00", true, {2005, 3, 1, 0, 0, 0}, true},
      {"2005-03-01 -1:-5:-9", false, {}, false},
      {"2005-03-01 -0:00:00", false, {}, false},
      {"2005-03-01 09:-30", false, {}, false},
      {"2005-03-01 +9:30", false, {}, false},
      {"2005--3-1", false, {}, false},
      {"2005/-3/01", false, {}, false},
      {"-2005-03-01", false, {}, false},
      {"2005-3--1", false, {}, false},
      {"2005-2-29", false, {}, false},
      {"2005-13-01", false, {}, false},
      {"2005-00-10", false, {}, false},
      {"2005-03-00", false, {}, false},
      {"0-03-01", false, {}, false},
      {"20050-03-01", false, {}, false},
      {"2005-03-01 24:00:00", false, {}, false},
      {"2005-03-01 23:60:00", false, {}, false},
      {"2005-03-01 23:00:60", false, {}, false},
      {"2005-03-01 8", false, {}, false},
      {"2005-03-01 8:00:00:00", false, {}, false},
      {"2005-03-01 8:00:", false, {}, false},
      {"2005-03-01-", false, {}, false},
      {"2005/3/1/", false, {}, false},
      {"2005-03-01 0x9:00", false, {}, false},
      {"yesterday", false, {}, false},
      {"", false, {}, false},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_date_text(c.text);
    // This must be an assertion that stops the test, because the lines below read the parsed
    // value.
    ASSERT_EQ(parsed.has_value(), c.is_date) << '"' << c.text << '"';
    if (!parsed) continue;
    EXPECT_EQ(general_date(parsed->time), general_date(c.time)) << c.text;
    // A bare date and one written with 00:00:00 give the same time, so has_time is what tells them
    // apart.
    EXPECT_EQ(parsed->has_time, c.has_time) << c.text;
  }
}

}  // namespace
}  // namespace orvo
