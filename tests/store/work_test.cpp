// The work table of runs split over servers: who may take a slice, and when,
// on a real database of either engine. Time passes here by ageing the rows:
// every time in the table is the database's own.
#include "store/work.h"

#include <gtest/gtest.h>

#include "support/schema_fixture.h"

namespace orvo::store::work {
namespace {

class WorkTableTest : public orvo::testing::FreshSchemaTest {
 protected:
  void SetUp() override {
    FreshSchemaTest::SetUp();
    if (IsSkipped()) return;
    open_run(*db, "r1", "starter", "snapshot");
    post_slices(*db,
                {{"r1", 0, "3", "news/", {5, 6}, 0, 4}, {"r1", 1, "3", "news/", {7, 8}, 2, 4}});
  }

  // As if `ms` had passed since the rows that `where` picks were written.
  void age(const std::string& table, const std::string& column, std::int64_t ms,
           const std::string& where = "1 = 1") {
    db->execute("UPDATE " + table + " SET " + column + " = " + column + " - ? WHERE " + where,
                {ms});
  }
  long long count(const std::string& sql) { return db->query(sql).field(0).integer(); }
};

INSTANTIATE_TEST_SUITE_P(Engines, WorkTableTest,
                         ::testing::Values(EngineKind::kSqlite, EngineKind::kPostgres),
                         orvo::testing::EngineName());

TEST_P(WorkTableTest, AHelperTakesAnOpenSliceOfAnotherServersLiveRun) {
  EXPECT_FALSE(take_foreign_slice(*db, "starter"));  // never its own run
  const auto a = take_foreign_slice(*db, "helper");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->number, 0);
  EXPECT_EQ(a->news_ids, (std::vector<std::int64_t>{5, 6}));
  EXPECT_EQ(run_snapshot(*db, "r1"), "snapshot");
  const auto b = take_foreign_slice(*db, "other");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->number, 1);
  EXPECT_FALSE(take_foreign_slice(*db, "third"));
  EXPECT_TRUE(settle_slice(*db, *a, "helper", false, "out"));
  const SliceState s = slice_state(*db, "r1", 0);
  EXPECT_EQ(s.kind, SliceState::kDone);
  EXPECT_EQ(s.output, "out");
  // A run whose starter stopped beating gets no more help.
  age("RegenSlice", "LeaseUntil", kLeaseMs + 1, "Owner = 'other'");
  age("RegenRun", "Beat", kBeatFreshMs + 1);
  EXPECT_FALSE(take_foreign_slice(*db, "third"));
  beat_run(*db, "r1");
  EXPECT_TRUE(take_foreign_slice(*db, "third"));
}

TEST_P(WorkTableTest, ASliceWhoseLeaseRanOutGoesToAnotherAndTheFirstCannotSettleIt) {
  const auto a = take_foreign_slice(*db, "helper");
  ASSERT_TRUE(a);
  ASSERT_TRUE(take_next_own(*db, "r1", 0, "starter"));  // slice 1
  EXPECT_FALSE(take_slice(*db, "r1", 0, "starter"));
  EXPECT_FALSE(slice_state(*db, "r1", 0).lease_over);
  // Renewed a moment before it ran out, it holds on.
  age("RegenSlice", "LeaseUntil", kLeaseMs - 1'000, "Owner = 'helper'");
  renew_leases(*db, "r1", "helper");
  age("RegenSlice", "LeaseUntil", kLeaseMs - 1'000, "Owner = 'helper'");
  EXPECT_FALSE(take_slice(*db, "r1", 0, "starter"));
  age("RegenSlice", "LeaseUntil", 1'001, "Owner = 'helper'");
  EXPECT_TRUE(slice_state(*db, "r1", 0).lease_over);
  EXPECT_TRUE(take_slice(*db, "r1", 0, "starter"));
  EXPECT_FALSE(settle_slice(*db, *a, "helper", false, "late"));
  // The starter's own slices never run out.
  age("RegenSlice", "LeaseUntil", 100 * kLeaseMs);
  EXPECT_FALSE(take_foreign_slice(*db, "helper"));
}

TEST_P(WorkTableTest, AStoppingHelperGivesItsSlicesBackAndTheRunClosesWhole) {
  ASSERT_TRUE(take_foreign_slice(*db, "helper"));
  give_back_slices(*db, "helper");
  EXPECT_EQ(slice_state(*db, "r1", 0).kind, SliceState::kOpen);
  beat_server(*db, "helper");
  EXPECT_TRUE(other_servers_active(*db, "starter"));
  EXPECT_FALSE(other_servers_active(*db, "helper"));
  age("RegenServer", "Beat", kBeatFreshMs + 1);
  EXPECT_FALSE(other_servers_active(*db, "starter"));
  forget_server(*db, "helper");
  EXPECT_EQ(count("SELECT count(*) FROM RegenServer"), 0);
  close_run(*db, "r1");
  EXPECT_EQ(slice_state(*db, "r1", 0).kind, SliceState::kGone);
  EXPECT_EQ(run_snapshot(*db, "r1"), "");
}

TEST_P(WorkTableTest, TheTidyStepDropsKilledServersAndDeadRunsOnly) {
  // Killed: silent for a few leases. Quiet: no longer counted as a helper,
  // but not yet taken for dead.
  struct Silent {
    std::string server;
    std::int64_t for_ms;
    bool kept;
  };
  const Silent servers[] = {{"beating", 0, true},
                            {"quiet", kBeatFreshMs + 1, true},
                            {"killed", kDeadServerMs + 1'000, false}};
  for (const Silent& s : servers) {
    beat_server(*db, s.server);
    age("RegenServer", "Beat", s.for_ms, "ServerID = '" + s.server + "'");
  }
  open_run(*db, "r2", "gone", "snapshot");
  post_slices(*db, {{"r2", 0, "3", "news/", {9}, 0, 1}});
  age("RegenRun", "Beat", kDeadRunMs + 1'000, "RunID = 'r2'");
  // A run silent for less stays: its starter may be stuck on a long page.
  age("RegenRun", "Beat", kDeadRunMs - 60'000, "RunID = 'r1'");

  drop_dead_runs(*db);
  for (const Silent& s : servers)
    EXPECT_EQ(count("SELECT count(*) FROM RegenServer WHERE ServerID = '" + s.server + "'"),
              s.kept ? 1 : 0)
        << s.server;
  EXPECT_EQ(run_snapshot(*db, "r1"), "snapshot");
  EXPECT_EQ(count("SELECT count(*) FROM RegenSlice WHERE RunID = 'r1'"), 2);
  EXPECT_EQ(run_snapshot(*db, "r2"), "");
  EXPECT_EQ(count("SELECT count(*) FROM RegenSlice WHERE RunID = 'r2'"), 0);
}

TEST_P(WorkTableTest, BeatsAndLeasesAreOnTheDatabasesClock) {
  beat_server(*db, "helper");
  ASSERT_TRUE(take_foreign_slice(*db, "helper"));
  const std::string now = db->dialect().now_ms();
  // Read back against the database's clock in one statement each.
  const std::pair<std::string, std::int64_t> times[] = {
      {"SELECT Beat - " + now + " FROM RegenServer", 0},
      {"SELECT Beat - " + now + " FROM RegenRun", 0},
      {"SELECT LeaseUntil - " + now + " FROM RegenSlice WHERE Owner = 'helper'", kLeaseMs}};
  for (const auto& [sql, expected] : times) {
    const long long off = count(sql) - expected;
    EXPECT_LE(off, 0) << sql;
    EXPECT_GT(off, -5'000) << sql;
  }
}

}  // namespace
}  // namespace orvo::store::work
