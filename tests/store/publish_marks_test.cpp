// An article's mark against the publish queue, on a real database of either
// engine: pending while an entry enqueued at or before its change is left,
// failing with the error of its newest failure, live once those are written,
// whatever later changes enqueued. Time passes by ageing the rows.
#include "store/publish_marks.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "store/publish_queue.h"
#include "support/schema_fixture.h"

namespace orvo::store::publish_marks {
namespace {

namespace queue = publish_queue;

class PublishMarksTest : public orvo::testing::FreshSchemaTest {
 protected:
  // Moves every time in both tables `ms` into the past.
  void age_all(std::int64_t ms) {
    db->execute("UPDATE PublishQueue SET Enqueued = Enqueued - ?, Changed = Changed - ?", {ms, ms});
    db->execute("UPDATE PublishMarks SET Changed = Changed - ?", {ms});
  }
  // Takes what can be taken, fails the write of `key` with `error` and hands
  // the rest back.
  void fail(const std::string& key, const std::string& error) {
    for (const queue::Taken& t : queue::take(*db, "w", 10))
      if (t.key == key) queue::failed(*db, t.key, t.version, error);
    queue::give_back(*db, "w");
  }
  // The same, writing `key`; the entry of a failure is made takeable first.
  void write(const std::string& key) {
    db->execute("UPDATE PublishQueue SET LeaseUntil = 0 WHERE PageKey = ? AND Owner = ''", {key});
    for (const queue::Taken& t : queue::take(*db, "w", 10))
      if (t.key == key) {
        EXPECT_TRUE(queue::done(*db, t.key, t.version)) << key;
      }
    queue::give_back(*db, "w");
  }
  void age_failure(const std::string& key, std::int64_t ms) {
    db->execute("UPDATE PublishQueue SET LeaseUntil = LeaseUntil - ? WHERE PageKey = ?", {ms, key});
  }
};

INSTANTIATE_TEST_SUITE_P(Engines, PublishMarksTest,
                         ::testing::Values(EngineKind::kSqlite, EngineKind::kPostgres),
                         orvo::testing::EngineName());

TEST_P(PublishMarksTest, TheSchemaStepAddsTheTableAndAMarkJoinsTheChangesTransaction) {
  db->execute_script("DROP TABLE PublishMarks");
  create_schema(*db);
  const LiveState never = state(*db, 7);
  EXPECT_FALSE(never.known);
  EXPECT_TRUE(never.live);
  EXPECT_THROW(db->transaction([&] {
    mark(*db, 7);
    throw std::runtime_error("the change failed");
  }),
               std::runtime_error);
  EXPECT_FALSE(state(*db, 7).known) << "a change rolled back leaves no mark";
  mark(*db, 7);
  create_schema(*db);
  ASSERT_TRUE(state(*db, 7).known);
  // Should the clock step back, the mark stays where it was.
  db->execute("UPDATE PublishMarks SET Changed = Changed + 100000");
  const std::int64_t ahead = state(*db, 7).changed_ms;
  mark(*db, 7);
  EXPECT_EQ(state(*db, 7).changed_ms, ahead);
}

TEST_P(PublishMarksTest, LiveOnceNoEntryFromBeforeTheChangeIsLeft) {
  queue::enqueue(*db, "article:8", 0);  // an earlier change's, still pending
  age_all(20'000);
  db->transaction([&] {
    queue::enqueue(*db, "article:7", 0);
    queue::enqueue(*db, "article:8", 0);
    queue::enqueue(*db, "category:3:0", 2);
    mark(*db, 7);
  });
  age_all(10'000);
  // Later changes' entries, and the first one's entry counted up again.
  queue::enqueue(*db, "sitemap", 5);
  queue::enqueue(*db, "article:7", 0);
  LiveState s = state(*db, 7);
  EXPECT_TRUE(s.known);
  EXPECT_FALSE(s.live);
  EXPECT_EQ(s.pending, 3);
  EXPECT_EQ(s.failing, 0);
  EXPECT_EQ(s.last_error, "");

  write("article:7");
  fail("article:8", "disk full");
  fail("category:3:0", "no \"template\" <here>");
  age_failure("article:8", 5'000);
  s = state(*db, 7);
  EXPECT_FALSE(s.live);
  EXPECT_EQ(s.pending, 2);
  EXPECT_EQ(s.failing, 2);
  EXPECT_EQ(s.last_error, "no \"template\" <here>");
  age_failure("category:3:0", 10'000);
  EXPECT_EQ(state(*db, 7).last_error, "disk full");

  write("article:8");
  write("category:3:0");
  s = state(*db, 7);
  EXPECT_TRUE(s.live);
  EXPECT_EQ(s.pending, 0);
  EXPECT_EQ(s.failing, 0);
  EXPECT_EQ(s.last_error, "");
  EXPECT_EQ(queue::stats(*db).length, 1) << "the sitemap of a later change is not the article's";
  // A new change of the article waits for what is queued then.
  mark(*db, 7);
  EXPECT_EQ(state(*db, 7).pending, 1);
}

}  // namespace
}  // namespace orvo::store::publish_marks
