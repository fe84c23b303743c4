// The drafts' rows on a real database of either engine: which scheduled
// draft a server may claim and when, what a claim's end leaves, and that a
// draft becomes an article once and is then left alone. Time passes here by
// ageing the claims: `ClaimedUntil` is on the database's clock.
#include "store/drafts.h"

#include <gtest/gtest.h>

#include "support/schema_fixture.h"

namespace orvo::store::drafts {
namespace {

constexpr const char* kNow = "2027-01-03 10:00:00";
constexpr std::int64_t kLease = 60'000;

class DraftsTest : public orvo::testing::FreshSchemaTest {
 protected:
  std::int64_t made(const std::string& title) {
    return create(*db, {"5", title, "Title=" + title}, "writer", "2027-01-03 09:00:00");
  }
  std::int64_t due_at(const std::string& title, const std::string& at) {
    const std::int64_t id = made(title);
    schedule(*db, id, at, "editor", "2027-01-03 09:00:01");
    return id;
  }
  // As if the claims had run out.
  void run_out() {
    db->execute("UPDATE NewsDrafts SET ClaimedUntil = ClaimedUntil - ?", {2 * kLease});
  }
};

INSTANTIATE_TEST_SUITE_P(Engines, DraftsTest,
                         ::testing::Values(EngineKind::kSqlite, EngineKind::kPostgres),
                         orvo::testing::EngineName());

TEST_P(DraftsTest, OnlyADueScheduledDraftNobodyHoldsIsClaimedEarliestFirst) {
  made("kept");
  const std::int64_t late = due_at("late", "2027-01-03 09:59:59");
  const std::int64_t early = due_at("early", "2027-01-03 09:00:00");
  due_at("later", "2027-01-03 10:00:01");
  EXPECT_EQ(claim_due(*db, kNow, "one", kLease), early);
  EXPECT_EQ(claim_due(*db, kNow, "two", kLease), late);
  EXPECT_EQ(claim_due(*db, kNow, "three", kLease), std::nullopt);
  // A claim that ran out is another's to take.
  run_out();
  EXPECT_EQ(claim_due(*db, kNow, "three", kLease), early);
}

TEST_P(DraftsTest, AFailedPublishPutsTheDraftBackOnlyWhileItsClaimHolds) {
  const std::int64_t id = due_at("failing", "2027-01-03 09:00:00");
  ASSERT_EQ(claim_due(*db, kNow, "one", kLease), id);
  EXPECT_EQ(release(*db, id, "two", "not mine"), 0);
  EXPECT_EQ(release(*db, id, "one", "refused"), 1);
  const Draft d = *find(*db, id);
  EXPECT_EQ(d.state, kDraft);
  EXPECT_EQ(d.last_error, "refused");
  EXPECT_EQ(d.publish_at, "");
  // Scheduled again, the old error goes; moved while claimed, the claim goes.
  schedule(*db, id, "2027-01-03 09:30:00", "editor", kNow);
  EXPECT_EQ(find(*db, id)->last_error, "");
  ASSERT_EQ(claim_due(*db, kNow, "one", kLease), id);
  schedule(*db, id, "2027-01-03 11:00:00", "editor", kNow);
  EXPECT_EQ(release(*db, id, "one", "too late"), 0);
  EXPECT_EQ(find(*db, id)->state, kScheduled);
}

TEST_P(DraftsTest, ADraftIsPublishedOnceAndThenLeftAlone) {
  const std::int64_t id = due_at("once", "2027-01-03 09:00:00");
  db->transaction([&] { EXPECT_TRUE(mark_published(*db, id, 41)); });
  db->transaction([&] { EXPECT_FALSE(mark_published(*db, id, 42)); });
  EXPECT_FALSE(mark_published(*db, 999, 43));
  const Draft d = *find(*db, id);
  EXPECT_EQ(d.state, kPublished);
  EXPECT_EQ(d.news_id, 41);
  EXPECT_EQ(d.fields, "") << "the article holds the text now";
  EXPECT_EQ(change(*db, id, {"5", "changed", ""}, "writer", kNow), 0);
  EXPECT_EQ(set_state(*db, id, kDraft, "writer", kNow), 0);
  EXPECT_EQ(schedule(*db, id, kNow, "editor", kNow), 0);
  EXPECT_EQ(remove(*db, id), 0);
  EXPECT_EQ(claim_due(*db, kNow, "one", kLease), std::nullopt);
  EXPECT_TRUE(of_author(*db, "writer").empty());
}

TEST_P(DraftsTest, ListsByAuthorAndByStateTheLastChangedFirst) {
  const std::int64_t a = made("a"), b = made("b");
  set_state(*db, b, kReview, "writer", "2027-01-03 09:10:00");
  create(*db, {"5", "other", ""}, "other", "2027-01-03 09:20:00");
  const std::vector<Draft> own = of_author(*db, "writer");
  ASSERT_EQ(own.size(), 2u);
  EXPECT_EQ(own[0].id, b);
  EXPECT_EQ(own[1].id, a);
  const std::vector<Draft> waiting = in_state(*db, kReview);
  ASSERT_EQ(waiting.size(), 1u);
  EXPECT_EQ(waiting[0].title, "b");
  EXPECT_EQ(waiting[0].changed_by, "writer");
}

}  // namespace
}  // namespace orvo::store::drafts
