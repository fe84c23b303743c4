// Validators and conditional requests of static files.
#include "host/conditional_get.h"

#include <gtest/gtest.h>

namespace orvo::testing {
namespace {

using namespace std::chrono_literals;
using host::Conditions;
using host::not_modified;

constexpr std::time_t kNov6 = 784111777;  // Sun, 06 Nov 1994 08:49:37 GMT

// Dates are written in the first form only but read in all three; the two-digit year 94 is taken
// as 1994.
TEST(ConditionalGet, DatesInTheThreeFormsOfHttp) {
  EXPECT_EQ(host::http_date(kNov6), "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_EQ(host::parse_http_date("Sun, 06 Nov 1994 08:49:37 GMT"), kNov6);
  EXPECT_EQ(host::parse_http_date("Sunday, 06-Nov-94 08:49:37 GMT"), kNov6);
  EXPECT_EQ(host::parse_http_date("Sun Nov  6 08:49:37 1994"), kNov6);
  // The whole text must fit a form: a missing GMT or anything after it is refused.
  for (const char* bad : {"", "yesterday", "Sun, 06 Nov 1994 08:49:37",
                          "Sun, 06 Nov 1994 08:49:37 GMT x", "1994-11-06 08:49:37"})
    EXPECT_FALSE(host::parse_http_date(bad)) << bad;
}

TEST(ConditionalGet, TheTagChangesWithTheFile) {
  const host::FileStamp stamp{1, 2, 3, 4s, 4s};
  EXPECT_EQ(host::etag_of(stamp).rfind("W/\"", 0), 0u);
  EXPECT_EQ(host::etag_of(stamp), host::etag_of(stamp));
  // Each stamp differs in one field: the inode, the size, or the modification time by a single
  // millisecond, so parts of a second count too.
  for (const host::FileStamp& other :
       {host::FileStamp{1, 9, 3, 4s, 4s}, host::FileStamp{1, 2, 9, 4s, 4s},
        host::FileStamp{1, 2, 3, 4001ms, 4s}})
    EXPECT_NE(host::etag_of(other), host::etag_of(stamp));
}

// A tag list matches if any entry does, and "*" matches whatever the tag is; a tag without its
// closing quote matches nothing. Without tags, the file counts as unchanged when the given date is
// equal to or later than its time, so one second earlier means it is sent again. An unreadable
// date is treated as if none were given.
TEST(ConditionalGet, IfNoneMatchDecidesAloneElseIfModifiedSince) {
  const std::string tag = "W/\"a-b-c\"";
  const std::string date = "Sun, 06 Nov 1994 08:49:37 GMT";
  const std::string later = "Sun, 06 Nov 1994 08:49:38 GMT";
  const std::string earlier = "Sun, 06 Nov 1994 08:49:36 GMT";
  struct Case {
    std::optional<std::string> inm, ims;
    bool expected;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, false},
      {tag, std::nullopt, true},
      {"\"a-b-c\"", std::nullopt, true},  // weak comparison
      {"\"x\", W/\"a-b-c\"", std::nullopt, true},
      {"*", std::nullopt, true},
      {"\"x\"", std::nullopt, false},
      {"W/\"a-b-c", std::nullopt, false},
      {"\"x\"", date, false},  // the tag decides, not the date
      {std::nullopt, date, true},
      {std::nullopt, later, true},
      {std::nullopt, earlier, false},
      {std::nullopt, "not a date", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(not_modified(Conditions{c.inm, c.ims}, tag, kNov6), c.expected)
        << c.inm.value_or("-") << " | " << c.ims.value_or("-");
}

}  // namespace
}  // namespace orvo::testing
