/*
 * Checks how repeated log lines are collapsed, first on the filter alone and then through the
 * event log that writes to a file. The filter tests pass in their own times, so the one-second
 * window is exercised without waiting. A line goes in through take, which returns what is to be
 * written now; a count held back comes out of a later take, due or drain. The file tests run in
 * real time and so check bounds and totals.
 */
#include "store/repeat_filter.h"

#include <gtest/gtest.h>
#include <re2/re2.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "store/event_log.h"
#include "support/site_fixture.h"

namespace orvo::store {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

const RepeatFilter::Clock::time_point kStart{};

TEST(RepeatFilter, ABurstOfOneLineWritesItOnceAndThenItsCount) {
  RepeatFilter filter;
  Lines written;
  // The last call comes at 99.99 ms, well inside the first second, so the first line is written
  // and the other 9,999 are counted.
  for (int i = 0; i < 10000; ++i)
    for (std::string& line : filter.take("OrvoPro request failed: no database", kStart + i * 10us))
      written.push_back(line);
  EXPECT_EQ(written, Lines{"OrvoPro request failed: no database"});
  EXPECT_EQ(filter.drain(), Lines{"OrvoPro request failed: no database (repeated 9,999 times)"});
  EXPECT_EQ(filter.drain(), Lines{});
}

TEST(RepeatFilter, LinesThatDifferOnlyInTheirNumbersAreOneKind) {
  struct Case {
    std::string first, second;
    bool one_kind;
  };
  // A run of digits counts as one number whatever its length, so f12 and f7 match, while a.htm and
  // b.htm differ in a letter and stay apart.
  const Case cases[] = {
      {"request /news/20050301/f12.htm failed", "request /news/20050302/f7.htm failed", true},
      {"port 5432 refused at 10:00:01", "port 5433 refused at 10:00:02", true},
      {"request /a.htm failed", "request /b.htm failed", false},
      {"connection lost", "connection refused", false},
  };
  for (const Case& c : cases) {
    RepeatFilter filter;
    filter.take(c.first, kStart);
    EXPECT_EQ(filter.take(c.second, kStart + 1ms).empty(), c.one_kind) << c.first;
    // The count comes with the last line held back.
    EXPECT_EQ(filter.drain(), c.one_kind ? Lines{c.second + " (repeated 1 time)"} : Lines{})
        << c.first;
  }
}

TEST(RepeatFilter, OneLineOfAKindASecondAndTheCountOnceTheSecondHasPassed) {
  RepeatFilter filter;
  EXPECT_EQ(filter.take("down 1", kStart), Lines{"down 1"});
  EXPECT_EQ(filter.take("down 2", kStart + 400ms), Lines{});
  EXPECT_EQ(filter.take("down 3", kStart + 900ms), Lines{});
  EXPECT_TRUE(filter.holding());
  EXPECT_EQ(filter.due(kStart + 950ms), Lines{});
  // Another kind is not held back by this one.
  EXPECT_EQ(filter.take("other", kStart + 960ms), Lines{"other"});
  // The second that began with "down 1" has passed by 1100 ms. The count covers "down 2" and "down
  // 3" and carries the text of the later one.
  EXPECT_EQ(filter.due(kStart + 1100ms), Lines{"down 3 (repeated 2 times)"});
  EXPECT_FALSE(filter.holding());
  // The count was the kind's line of its second.
  EXPECT_EQ(filter.take("down 4", kStart + 1500ms), Lines{});
  // At 2200 ms, 1100 ms after the count was written, the held count is returned ahead of the new
  // line, which keeps the output in order of arrival.
  EXPECT_EQ(filter.take("down 5", kStart + 2200ms), (Lines{"down 4 (repeated 1 time)", "down 5"}));
  // Lines further apart than a second are all written, as they come.
  EXPECT_EQ(filter.take("down 6", kStart + 3300ms), Lines{"down 6"});
  EXPECT_EQ(filter.take("down 7", kStart + 5000ms), Lines{"down 7"});
  EXPECT_FALSE(filter.holding());
}

TEST(RepeatFilter, CountsAreWrittenWithThousandsSeparated) {
  EXPECT_EQ(repeated_line("x", 1), "x (repeated 1 time)");
  EXPECT_EQ(repeated_line("x", 999), "x (repeated 999 times)");
  EXPECT_EQ(repeated_line("x", 1234567), "x (repeated 1,234,567 times)");
  EXPECT_EQ(masked_numbers("f12 at 10:00:01"), "f# at #:#:#");
}

TEST(FileEventLog, ABurstOfTenThousandEqualLinesWritesAHandfulAndACount) {
  testing::TempDir dir;
  const auto file = dir.path() / "events.log";
  {
    // The inner scope destroys the log before the file is read; the count still held at that point
    // has to be in the file for the total to come out.
    FileEventLog log(file, false);
    for (int i = 0; i < 10000; ++i) log.write_entry("OrvoPro request failed: no database");
  }
  const std::string text = testing::read_file(file);
  // One line a second at most, however long the burst took.
  std::ifstream in(file);
  std::string line;
  size_t lines = 0;
  long entries = 0;
  while (std::getline(in, line)) {
    ++lines;
    std::string count;
    // A line with a count stands for that many entries, any other line for one. The commas are
    // removed first because stol would read "9,999" as 9.
    if (RE2::PartialMatch(line, R"( \(repeated ([\d,]+) times?\)$)", &count)) {
      count.erase(std::remove(count.begin(), count.end(), ','), count.end());
      entries += std::stol(count);
    } else {
      ++entries;
    }
  }
  EXPECT_LE(lines, 10u) << text;
  EXPECT_GE(lines, 2u) << text;
  EXPECT_EQ(entries, 10000) << text;
  EXPECT_NE(text.find("(repeated "), std::string::npos) << text;
}

TEST(FileEventLog, ACountHeldBackIsWrittenSoonWithoutAnotherLine) {
  testing::TempDir dir;
  const auto file = dir.path() / "events.log";
  // The log stays open while the file is polled, for about three seconds at most, so closing it
  // cannot be what writes the count.
  FileEventLog log(file, false);
  log.write_entry("lost 1");
  log.write_entry("lost 2");
  // The log's own thread writes it once the second has passed.
  for (int i = 0; i < 300 && testing::read_file(file).find("(repeated") == std::string::npos; ++i)
    std::this_thread::sleep_for(10ms);
  EXPECT_NE(testing::read_file(file).find(" lost 2 (repeated 1 time)\n"), std::string::npos)
      << testing::read_file(file);
}

}  // namespace
}  // namespace orvo::store
