// The console reading the logs of several servers that share the instance.
#include <gtest/gtest.h>

#include <fstream>

#include "console/frame/event_marks.h"
#include "support/site_fixture.h"

namespace orvo::console {
namespace {

class ServerEventLogsTest : public ::testing::Test {
 protected:
  void append(const std::string& name, const std::string& text) {
    std::ofstream out(dir.path() / name, std::ios::app | std::ios::binary);
    out << text;
  }
  // Drops the date and the blank after it, 11 characters, to keep the expectations short. A line
  // shorter than that would make substr throw.
  static std::vector<std::string> texts(const std::vector<EventLine>& lines) {
    std::vector<std::string> out;
    for (const EventLine& l : lines) out.push_back(l.server + ": " + l.text.substr(11));
    return out;
  }
  testing::SiteFixture site;
  testing::TempDir dir;
  std::filesystem::path log = dir.path() / "events.log";
};

// Lines are merged newest first. At the shared time 10:00:03 "two" comes before "one", so the
// expected order also fixes how ties are settled.
TEST_F(ServerEventLogsTest, TheLinesOfEveryServerAreMergedByTime) {
  append("events.log", "2024-01-01 10:00:00 before servers\n");
  append("events-one.log", "2024-01-01 10:00:01 one a\n2024-01-01 10:00:03 one b\n");
  append("events-two.log", "2024-01-01 10:00:02 two a\n2024-01-01 10:00:03 two b\n");
  EXPECT_EQ(new_event_lines(site.db(), log, "ann"), 5);
  EXPECT_EQ(
      texts(read_event_lines(site.db(), log, "ann", 10)),
      (std::vector<std::string>{"two: 10:00:03 two b", "one: 10:00:03 one b", "two: 10:00:02 two a",
                                "one: 10:00:01 one a", ": 10:00:00 before servers"}));
  EXPECT_EQ(new_event_lines(site.db(), log, "ann"), 0);
  // The newest of all, whichever file they are in.
  EXPECT_EQ(texts(read_event_lines(site.db(), log, "bo", 2)),
            (std::vector<std::string>{"two: 10:00:03 two b", "one: 10:00:03 one b"}));
}

TEST_F(ServerEventLogsTest, EachFileHasItsOwnMarkAndPagesCountThemAll) {
  // events.log is not written in this test; the server files must be found without it.
  append("events-one.log", "2024-01-01 10:00:01 one a\n");
  append("events-two.log", "2024-01-01 10:00:02 two a\n");
  read_event_lines(site.db(), log, "ann", 10);
  append("events-two.log", "2024-01-01 10:00:04 two b\n");
  // This file appears after ann's read, so she has no mark for it and its line is new from the
  // start. In events-two.log her mark stands after "two a", leaving only "two b": two new lines in
  // all.
  append("events-three.log", "2024-01-01 10:00:03 three a\n");
  EXPECT_EQ(new_event_lines(site.db(), log, "ann"), 2);
  // Pages count from 1 and hold 3 lines here, so 4 lines make 2 pages. The total covers read and
  // unread lines of all files.
  const EventPage page = read_event_page(site.db(), log, "ann", 1, 3);
  EXPECT_EQ(page.total, 4);
  EXPECT_EQ(page.pages, 2);
  ASSERT_EQ(page.lines.size(), 3u);
  EXPECT_TRUE(page.lines[0].is_new);   // two b
  EXPECT_TRUE(page.lines[1].is_new);   // three a
  EXPECT_FALSE(page.lines[2].is_new);  // two a
  EXPECT_EQ(page.lines[1].server, "three");
  // The second page holds what is left, the oldest line.
  const EventPage last = read_event_page(site.db(), log, "ann", 2, 3);
  EXPECT_EQ(texts(last.lines), std::vector<std::string>{"one: 10:00:01 one a"});
}

}  // namespace
}  // namespace orvo::console
