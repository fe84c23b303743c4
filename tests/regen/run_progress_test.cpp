// A regeneration run counts itself in the server's progress while it runs,
// and takes its share back when it ends.
#include "host/run_progress.h"

#include <gtest/gtest.h>

#include <vector>

#include "news/list_fixture.h"

namespace orvo::testing {
namespace {

// The page's output, with the server's progress as each flush saw it.
class WatchingResponse final : public host::Response {
 public:
  explicit WatchingResponse(const host::RunProgress& progress) : progress_(progress) {}
  void write(std::string_view) override {}
  void flush() override {
    seen.push_back({progress_.runs.load(), progress_.done.load(), progress_.total.load()});
  }
  void redirect(std::string_view, std::source_location) override {}

  struct Seen {
    std::int64_t runs, done, total;
  };
  std::vector<Seen> seen;

 private:
  const host::RunProgress& progress_;
};

TEST(RunProgress, ARunCountsItsArticlesWhileItRunsAndNothingAfter) {
  ListSite site;
  site.publish({.title = "a", .file_name = "010101"});
  site.publish({.title = "b", .file_name = "020202"});
  site.publish({.title = "c", .file_name = "030303"});
  host::RunProgress progress;
  WatchingResponse response(progress);
  site.as("admin", {{"result", "Ref"}, {"CategoryID", "17"}, {"reType", "1"}},
          [&](front::ObjectContext& objects) {
            objects.response = &response;
            objects.run_progress = &progress;
          });
  ASSERT_FALSE(response.seen.empty());
  std::int64_t most_done = 0;
  for (const auto& s : response.seen) {
    if (s.runs == 0) continue;  // the box before the count, the end after it
    EXPECT_EQ(s.runs, 1);
    EXPECT_EQ(s.total, 3);
    EXPECT_LE(s.done, 3);
    most_done = std::max(most_done, s.done);
  }
  EXPECT_EQ(most_done, 3);  // the category's last line comes once every article is written
  EXPECT_EQ(progress.runs, 0);
  EXPECT_EQ(progress.done, 0);
  EXPECT_EQ(progress.total, 0);
}

}  // namespace
}  // namespace orvo::testing
