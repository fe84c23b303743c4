// `orvopro serve` publishes a scheduled draft at its time: on the site once,
// within seconds of it, also when two servers share the database or the
// server restarts before the time; a publish the page refuses puts the
// draft back with the reason.
#include <gtest/gtest.h>

#include <thread>

#include "app/instance.h"
#include "base/date_text.h"
#include "e2e/shared_instance.h"
#include "store/drafts.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;
namespace drafts = store::drafts;
using namespace std::chrono_literals;

constexpr int kWithinSeconds = 5;

class DraftScheduleTest : public ::testing::Test, protected SharedInstance {
 protected:
  DraftScheduleTest() {
    make_instance(suite_engine());
    add_category(5, "wire", "Wire", 10);
  }

  // A draft of category 5 scheduled by `by`, `seconds` from now.
  std::int64_t scheduled(const std::string& title, int seconds, const std::string& by = "admin") {
    const std::string fields =
        "CategoryID=5&CategoryName=Wire&Title=" + title + "&Content=%3Cp%3Ebody%3C%2Fp%3E";
    const std::int64_t id = drafts::create(*db, {"5", title, fields}, by, now_text(0));
    drafts::schedule(*db, id, now_text(seconds), by, now_text(0));
    return id;
  }
  static std::string now_text(int seconds) {
    return general_date(seconds_later(SystemClock().now(), seconds));
  }

  // The draft once it left "scheduled", waiting at most `seconds`.
  drafts::Draft settled(std::int64_t id, int seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::optional<drafts::Draft> d = drafts::find(*db, id);
    while (d && d->state == drafts::kScheduled && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(100ms);
      d = drafts::find(*db, id);
    }
    return d.value_or(drafts::Draft{});
  }

  // The published draft's article is on the site, once, no earlier than its
  // time and no later than a few seconds after.
  void expect_published_once(std::int64_t id, const std::string& title,
                             const std::string& publish_at) {
    const drafts::Draft d = settled(id, 30);
    ASSERT_EQ(d.state, drafts::kPublished) << d.last_error << events();
    EXPECT_EQ(count("SELECT count(*) FROM News WHERE Title = '" + title + "'"), 1);
    store::Cursor c = db->query(
        "SELECT InputDate, DatePath, FileName, Auditing, InputUser FROM News WHERE NewsID = ?",
        {d.news_id});
    ASSERT_FALSE(c.eof());
    const std::string input = c.field("InputDate").text();
    EXPECT_GE(input, publish_at);
    const auto at = parse_date_text(publish_at), in = parse_date_text(input);
    ASSERT_TRUE(at && in);
    EXPECT_LE(general_date(in->time), general_date(seconds_later(at->time, kWithinSeconds)));
    EXPECT_TRUE(c.field("Auditing").truth());
    EXPECT_EQ(c.field("InputUser").text(), "admin");
    const fs::path page = paths.site_root / "wire" / c.field("DatePath").text() /
                          (c.field("FileName").text() + ".htm");
    // The row commits before the ADD writes the page.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kWithinSeconds);
    while (!fs::exists(page) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(fs::exists(page)) << page;
  }

  std::string events() const {
    std::string all;
    for (const auto& e : fs::directory_iterator(paths.events.parent_path()))
      if (e.path().filename().string().starts_with("events")) all += read_file(e.path());
    return all;
  }
};

TEST_F(DraftScheduleTest, AScheduledDraftAppearsOnTheSiteAtItsTimeOnce) {
  ServerProcess server(paths.root, {}, "one");
  const std::int64_t id = scheduled("On time", 3);
  const std::string at = drafts::find(*db, id)->publish_at;
  // Not before its time.
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(count("SELECT count(*) FROM News WHERE Title = 'On time'"), 0);
  expect_published_once(id, "On time", at);
}

TEST_F(DraftScheduleTest, TwoServersPublishEachDraftOnce) {
  ServerProcess one(paths.root, shared(), "one"), two(paths.root, shared(), "two");
  std::vector<std::pair<std::int64_t, std::string>> made;
  for (int i = 0; i < 6; ++i)
    made.emplace_back(scheduled("Pair " + std::to_string(i), 2 + i % 2), "");
  for (auto& [id, at] : made) at = drafts::find(*db, id)->publish_at;
  for (int i = 0; i < 6; ++i)
    expect_published_once(made[i].first, "Pair " + std::to_string(i), made[i].second);
  // Some seconds later still once each.
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(count("SELECT count(*) FROM News WHERE Title LIKE 'Pair %'"), 6);
}

TEST_F(DraftScheduleTest, ARestartBeforeTheTimeStillPublishes) {
  const std::int64_t id = scheduled("After restart", 4);
  const std::string at = drafts::find(*db, id)->publish_at;
  {
    ServerProcess first(paths.root, {}, "first");
    EXPECT_EQ(first.stop(10s), 0);
  }
  ServerProcess second(paths.root, {}, "second");
  expect_published_once(id, "After restart", at);
}

TEST_F(DraftScheduleTest, ARefusedPublishPutsTheDraftBackWithTheReason) {
  app::set_user(paths.root, "writer", {.password = "secret of writer", .system_set = "news|draft"});
  ServerProcess server(paths.root, {}, "one");
  const std::int64_t refused = scheduled("No rights", 1, "writer");
  const std::int64_t gone = scheduled("User gone", 1, "nobody");
  for (const std::int64_t id : {refused, gone}) {
    const drafts::Draft d = settled(id, 30);
    EXPECT_EQ(d.state, drafts::kDraft) << id;
    EXPECT_NE(d.last_error, "") << id;
    EXPECT_EQ(d.publish_at, "") << id;
  }
  EXPECT_NE(settled(gone, 0).last_error.find("nobody"), std::string::npos);
  EXPECT_EQ(count("SELECT count(*) FROM News"), 0);
}

}  // namespace
}  // namespace orvo::testing
