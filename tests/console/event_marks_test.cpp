/*
 * Checks how far each user has read a growing log file. new_event_lines only counts what is
 * unread, while read_event_lines returns lines newest first and also moves that user's mark. The
 * marks outlive each call, so the steps of a test depend on the ones before them.
 */
#include "console/frame/event_marks.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/site_fixture.h"

namespace orvo::console {
namespace {

class EventMarksTest : public ::testing::Test {
 protected:
  // Creates the log when it is missing. The stream closes on return, so the text is in the file
  // before the next count.
  void append(const std::string& text) {
    std::ofstream out(log, std::ios::app | std::ios::binary);
    out << text;
  }
  testing::SiteFixture site;
  testing::TempDir dir;
  std::filesystem::path log = dir.path() / "events.log";
};

TEST_F(EventMarksTest, EachUserCountsTheLinesHeHasNotRead) {
  EXPECT_EQ(new_event_lines(site.db(), log, "ann"), 0);  // no log yet
  append("2024-01-01 10:00:00 OrvoPro-1 one\n2024-01-01 10:00:01 OrvoPro-2 two\n");
  EXPECT_EQ(new_event_lines(site.db(), log, "ann"), 2);

  const std::vector<EventLine> lines = read_event_lines(site.db(), log, "ann", 10);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "2024-01-01 10:00:01 OrvoPro-2 two");  // newest first
  EXPECT_TRUE(lines[0].is_new && lines[1].is_new);
  EXPECT_EQ(new_event_lines(site.db(), log, "ann"), 0);
  EXPECT_EQ(new_event_lines(site.db(), log, "bo"), 2);

  append("2024-01-01 10:00:02 three\nhalf a li");  // the last line is still being written
  EXPECT_EQ(new_event_lines(site.db(), log, "ann"), 1);
  // Three complete lines exist and two are asked for: the unread "three" and the already read
  // "two". The unfinished line is neither returned nor passed by the mark.
  const std::vector<EventLine> again = read_event_lines(site.db(), log, "ann", 2);
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[0].text, "2024-01-01 10:00:02 three");
  EXPECT_TRUE(again[0].is_new);
  EXPECT_FALSE(again[1].is_new);
  EXPECT_EQ(new_event_lines(site.db(), log, "ann"), 0);
  // Completes "half a line". Had the mark moved past the first half, this line would not be
  // counted.
  append("ne\n");
  EXPECT_EQ(new_event_lines(site.db(), log, "ann"), 1);
}

TEST_F(EventMarksTest, AReplacedLogIsNewFromItsStart) {
  append("2024-01-01 a long first line of the old log\n2024-01-01 and another\n");
  read_event_lines(site.db(), log, "ann", 10);
  std::filesystem::remove(log);
  // The new log has 15 bytes where 67 had been read, so the old position lies beyond its end and
  // must not hide the new line.
  append("2024-02-01 new\n");
  EXPECT_EQ(new_event_lines(site.db(), log, "ann"), 1);
}

}  // namespace
}  // namespace orvo::console
