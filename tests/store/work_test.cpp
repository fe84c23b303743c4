// The work table of runs split over servers: who may take a slice, and when.
#include "store/work.h"

#include <gtest/gtest.h>

#include "store/schema.h"
#include "support/site_fixture.h"

namespace orvo::store::work {
namespace {

class WorkTableTest : public ::testing::Test {
 protected:
  WorkTableTest() {
    store::create_schema(db);
    open_run(db, "r1", "starter", "snapshot", t0);
    post_slices(db, {{"r1", 0, "3", "news/", {5, 6}, 0, 4}, {"r1", 1, "3", "news/", {7, 8}, 2, 4}});
  }
  testing::TempDir dir;
  store::Database db =
      store::Database::open(dir.path() / "news.db", store::Database::Mode::kCreate);
  const std::int64_t t0 = now_ms();
};

TEST_F(WorkTableTest, AHelperTakesAnOpenSliceOfAnotherServersLiveRun) {
  EXPECT_FALSE(take_foreign_slice(db, "starter", t0));  // never its own run
  const auto a = take_foreign_slice(db, "helper", t0);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->number, 0);
  EXPECT_EQ(a->news_ids, (std::vector<std::int64_t>{5, 6}));
  EXPECT_EQ(run_snapshot(db, "r1"), "snapshot");
  const auto b = take_foreign_slice(db, "other", t0);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->number, 1);
  EXPECT_FALSE(take_foreign_slice(db, "third", t0));
  EXPECT_TRUE(settle_slice(db, *a, "helper", false, "out"));
  const SliceState s = slice_state(db, "r1", 0);
  EXPECT_EQ(s.kind, SliceState::kDone);
  EXPECT_EQ(s.output, "out");
  // A run whose starter stopped beating gets no more help.
  EXPECT_FALSE(take_foreign_slice(db, "third", t0 + kBeatFreshMs + kLeaseMs + 1));
}

TEST_F(WorkTableTest, ASliceWhoseLeaseRanOutGoesToAnotherAndTheFirstCannotSettleIt) {
  const auto a = take_foreign_slice(db, "helper", t0);
  ASSERT_TRUE(a);
  ASSERT_TRUE(take_next_own(db, "r1", 0, "starter", t0));  // slice 1
  EXPECT_FALSE(take_slice(db, "r1", 0, "starter", t0 + kLeaseMs - 1));
  renew_leases(db, "r1", "helper", t0 + kLeaseMs - 1);
  EXPECT_FALSE(take_slice(db, "r1", 0, "starter", t0 + kLeaseMs + 1));
  EXPECT_TRUE(take_slice(db, "r1", 0, "starter", t0 + 2 * kLeaseMs));
  EXPECT_FALSE(settle_slice(db, *a, "helper", false, "late"));
  // The starter's own slices never run out.
  beat_run(db, "r1", t0 + 100 * kLeaseMs);
  EXPECT_FALSE(take_foreign_slice(db, "helper", t0 + 100 * kLeaseMs));
}

TEST_F(WorkTableTest, AStoppingHelperGivesItsSlicesBackAndTheRunClosesWhole) {
  ASSERT_TRUE(take_foreign_slice(db, "helper", t0));
  give_back_slices(db, "helper");
  EXPECT_EQ(slice_state(db, "r1", 0).kind, SliceState::kOpen);
  beat_server(db, "helper", t0);
  EXPECT_TRUE(other_servers_active(db, "starter", t0));
  EXPECT_FALSE(other_servers_active(db, "helper", t0));
  EXPECT_FALSE(other_servers_active(db, "starter", t0 + kBeatFreshMs + 1));
  close_run(db, "r1");
  EXPECT_EQ(slice_state(db, "r1", 0).kind, SliceState::kGone);
  EXPECT_EQ(run_snapshot(db, "r1"), "");
}

}  // namespace
}  // namespace orvo::store::work
