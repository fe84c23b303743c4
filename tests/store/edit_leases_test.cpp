// Who has an article open, on a real database of either engine: a live
// lease shows to others only, keeps the time it began while it is renewed,
// and lapses or ends. Lapsed leases are made with lifetimes already past.
#include "store/edit_leases.h"

#include <gtest/gtest.h>

#include "support/schema_fixture.h"

namespace orvo::store {
namespace {

class EditLeasesTest : public orvo::testing::FreshSchemaTest {
 protected:
  std::vector<std::string> others(const std::string& target, const std::string& user) {
    std::vector<std::string> rows;
    for (Cursor c = edit_leases::others(*db, target, user); !c.eof(); c.next())
      rows.push_back(c.field("UserName").text() + "@" + c.field("Since").text());
    return rows;
  }
};

INSTANTIATE_TEST_SUITE_P(Engines, EditLeasesTest,
                         ::testing::Values(EngineKind::kSqlite, EngineKind::kPostgres),
                         orvo::testing::EngineName());

using Rows = std::vector<std::string>;

TEST_P(EditLeasesTest, OthersSeeWhoHoldsALiveLeaseSinceItBegan) {
  edit_leases::hold(*db, "news:7", "ann", "2026-01-01 10:42:00", 90000);
  edit_leases::hold(*db, "news:7", "bob", "2026-01-01 10:50:00", 90000);
  edit_leases::hold(*db, "draft:7", "cy", "2026-01-01 10:55:00", 90000);
  EXPECT_EQ(others("news:7", "bob"), (Rows{"ann@2026-01-01 10:42:00"}));
  EXPECT_EQ(others("news:7", "dee"), (Rows{"ann@2026-01-01 10:42:00", "bob@2026-01-01 10:50:00"}));
  // A heartbeat prolongs it; the time it began stays.
  edit_leases::hold(*db, "news:7", "ann", "2026-01-01 10:43:00", 90000);
  EXPECT_EQ(others("news:7", "bob"), (Rows{"ann@2026-01-01 10:42:00"}));
  EXPECT_EQ(others("draft:7", "ann"), (Rows{"cy@2026-01-01 10:55:00"}));
}

TEST_P(EditLeasesTest, ALapsedLeaseShowsToNoOneAndBeginsAnewWhenHeldAgain) {
  edit_leases::hold(*db, "news:7", "ann", "2026-01-01 10:42:00", -1000);
  EXPECT_EQ(others("news:7", "bob"), Rows{});
  edit_leases::hold(*db, "news:7", "ann", "2026-01-01 11:00:00", 90000);
  EXPECT_EQ(others("news:7", "bob"), (Rows{"ann@2026-01-01 11:00:00"}));
}

TEST_P(EditLeasesTest, LeavingTheEditorEndsTheLeaseUnlessAPageOpenedSinceHoldsIt) {
  const std::int64_t first = edit_leases::hold(*db, "news:7", "ann", "2026-01-01 10:42:00", 90000);
  EXPECT_EQ(edit_leases::end(*db, "news:7", "bob", std::nullopt), 0);
  EXPECT_EQ(edit_leases::end(*db, "news:7", "ann", first), 1);
  EXPECT_EQ(others("news:7", "bob"), Rows{});
  // A reload: the new page holds it before the old one's end arrives.
  const std::int64_t old = edit_leases::hold(*db, "news:7", "ann", "2026-01-01 10:42:00", 90000);
  const std::int64_t renewed =
      edit_leases::hold(*db, "news:7", "ann", "2026-01-01 10:42:00", 90000);
  ASSERT_NE(old, renewed);
  EXPECT_EQ(edit_leases::end(*db, "news:7", "ann", old), 0);
  EXPECT_EQ(others("news:7", "bob"), (Rows{"ann@2026-01-01 10:42:00"}));
  EXPECT_EQ(edit_leases::end(*db, "news:7", "ann", std::nullopt), 1);
}

}  // namespace
}  // namespace orvo::store
