// The served instance's event log: the host, the page runs and the public
// scripts all write to it at once, long lines among them, and every line
// reaches data/events.log whole (repeats of one failure as one line with
// their count).
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <vector>

#include "support/served_instance.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;

// A minute later at every look, so that no address sends too many reviews
// a minute however fast the test posts them.
class MinuteSteps final : public Clock {
 public:
  LocalTime now() const override { return seconds_later(kStart, 60 * calls_++); }

 private:
  static constexpr LocalTime kStart{2026, 12, 20, 10, 0, 0};
  mutable std::atomic<long> calls_{0};
};

constexpr int kEntriesPerRun = 8;

// Longer than any buffer a writer might cut a line at. Told apart by a
// letter too, as the log counts lines that differ only in their numbers.
std::string long_entry(int run, int n) {
  return "long " + std::to_string(run) + "." + std::to_string(n) + " " +
         std::string(50000, static_cast<char>('a' + run % 26)) +
         std::string(1 + n + run / 26 * kEntriesPerRun, 'x') + " end";
}

void write_long_entries(const host::ObjectContext& objects) {
  const int run = std::stoi(objects.request->value("run"));
  for (int n = 0; n < kEntriesPerRun; ++n) objects.event_log->write_entry(long_entry(run, n));
}

TEST(EventLog, EntriesOfThePageRunsAndTheScriptsWrittenAtOnceStayWholeLines) {
  MinuteSteps clock;
  ServedInstance served({.admin_password = "event-log-pw",
                         .demo = true,
                         .clock = &clock,
                         .runner = write_long_entries});
  // The review page cannot be written over a folder: each review sent is
  // a failure that the review script logs.
  const fs::path blocked = served.paths().site_root / "news" / "20261201" / "qx-091500-1.htm";
  fs::remove(blocked);
  fs::create_directories(blocked / "in-the-way");
  const std::string news_id =
      served.open_db()
          .query("SELECT NewsID FROM News WHERE DatePath = '20261201' AND FileName = '091500'")
          .field(0)
          .text();

  constexpr int kRunsPerThread = 20;
  std::vector<std::thread> threads;
  std::atomic<int> reviews_sent{0};
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      httplib::Client client = served.client();
      for (int i = 0; i < kRunsPerThread; ++i) {
        if (t % 2 == 0) {
          client.Get("/admin/news/NewsSave.asp?run=" + std::to_string(t / 2 * kRunsPerThread + i));
          continue;
        }
        auto res = client.Post("/add-review.asp",
                               {{"Origin", served.origin()}, {"Sec-Fetch-Site", "same-origin"}},
                               httplib::Params{{"NewsID", news_id},
                                               {"ReviewName", "Ann"},
                                               {"ReviewContent", "Review " + std::to_string(i)}});
        if (res && res->status == 303) ++reviews_sent;
      }
    });
  for (std::thread& t : threads) t.join();
  served.stop();

  std::ifstream in(served.paths().events, std::ios::binary);
  std::vector<int> long_lines(4 * kRunsPerThread * kEntriesPerRun, 0);
  int review_failures = 0;
  std::string line;
  while (std::getline(in, line)) {
    std::string entry;
    ASSERT_TRUE(RE2::FullMatch(line, R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d (.*))", &entry))
        << line.substr(0, 200);
    int run = 0, n = 0;
    if (RE2::PartialMatch(entry, R"(^long (\d+)\.(\d+) )", &run, &n)) {
      ASSERT_TRUE(entry == long_entry(run, n)) << line.substr(0, 200);
      ++long_lines.at(static_cast<size_t>(run * kEntriesPerRun + n));
    } else {
      ASSERT_TRUE(entry.starts_with("OrvoPro")) << line.substr(0, 200);
      // Failures that repeat within a second are written once, with their count.
      int repeated = 0;
      review_failures +=
          RE2::PartialMatch(entry, R"( \(repeated (\d+) times?\)$)", &repeated) ? repeated : 1;
    }
  }
  EXPECT_EQ(long_lines, std::vector<int>(long_lines.size(), 1));
  EXPECT_EQ(reviews_sent, 4 * kRunsPerThread);
  EXPECT_GE(review_failures, reviews_sent.load());
}

}  // namespace
}  // namespace orvo::testing
