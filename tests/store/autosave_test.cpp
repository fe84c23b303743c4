// The editor's kept texts on a real database of either engine: one row per
// user and target, the later save replacing the earlier, each user's apart.
#include "store/autosave.h"

#include <gtest/gtest.h>

#include "support/schema_fixture.h"

namespace orvo::store::autosave {
namespace {

// Runs the database cases once on SQLite and once on PostgreSQL, through the `db` that the schema
// fixture supplies. A case writes with save, reads back with read or of_user, and ends rows with
// drop or a rolled-back transaction. User and target together pick the row, so the cases vary one
// while keeping the other. The check of target names needs no database and is a plain test.
class AutosaveTest : public orvo::testing::FreshSchemaTest {
 protected:
  // "(none)" stands for a missing row, so that it can't be confused with a row whose Fields text
  // is empty.
  std::string fields_of(const std::string& user, const std::string& target) {
    Cursor c = read(*db, user, target);
    return c.eof() ? "(none)" : c.field("Fields").text();
  }
};

INSTANTIATE_TEST_SUITE_P(Engines, AutosaveTest,
                         ::testing::Values(EngineKind::kSqlite, EngineKind::kPostgres),
                         orvo::testing::EngineName());

TEST_P(AutosaveTest, OneRowPerUserAndTargetTheLaterSaveWins) {
  save(*db, "ann", "new", "2024-05-06 07:08:09", "Title=First");
  // Same user and target as the save before, thirty seconds later: both the text and SavedAt must
  // be replaced.
  save(*db, "ann", "new", "2024-05-06 07:08:39", "Title=Second&Content=a+b");
  save(*db, "bo", "new", "2024-05-06 07:08:10", "Title=Bo%27s");
  save(*db, "ann", "news:12", "2024-05-06 07:09:00", "Title=Old+one");
  EXPECT_EQ(fields_of("ann", "new"), "Title=Second&Content=a+b");
  EXPECT_EQ(read(*db, "ann", "new").field("SavedAt").text(), "2024-05-06 07:08:39");
  EXPECT_EQ(fields_of("bo", "new"), "Title=Bo%27s");
  EXPECT_EQ(fields_of("ann", "draft:3"), "(none)");
  EXPECT_EQ(fields_of("Ann", "new"), "(none)") << "user names are compared as they are";

  std::vector<std::string> targets;
  for (Cursor c = of_user(*db, "ann"); !c.eof(); c.next())
    targets.push_back(c.field("Target").text());
  EXPECT_EQ(targets, (std::vector<std::string>{"news:12", "new"})) << "newest first";

  EXPECT_EQ(drop(*db, "ann", "new"), 1);
  // The first drop removed the row, so this one counts 0 and doesn't fail.
  EXPECT_EQ(drop(*db, "ann", "new"), 0);
  EXPECT_EQ(fields_of("ann", "new"), "(none)");
  EXPECT_EQ(fields_of("bo", "new"), "Title=Bo%27s");
}

TEST_P(AutosaveTest, ASaveInsideAChangesTransactionGoesWithIt) {
  // The exception must reach the caller as well as undo the save; swallowing it would hide the
  // failed change.
  EXPECT_THROW(db->transaction([&] {
    save(*db, "ann", "news:1", "2024-05-06 07:08:09", "Title=x");
    throw std::runtime_error("the change failed");
  }),
               std::runtime_error);
  EXPECT_EQ(fields_of("ann", "news:1"), "(none)");
}

TEST(AutosaveTarget, OnlyTheThreeFormsNameAnEditor) {
  // Eighteen digits pass and nineteen don't, although 1234567890123456789 would still fit a signed
  // 64-bit integer.
  const struct {
    const char* target;
    bool valid;
  } cases[] = {{"new", true},
               {"news:1", true},
               {"draft:42", true},
               {"news:123456789012345678", true},
               {"news:1234567890123456789", false},
               {"news:0", false},
               {"news:01", false},
               {"news:", false},
               {"news:-1", false},
               {"news:1 ", false},
               {"draft:x", false},
               {"New", false},
               {"", false},
               {"page:1", false},
               {"news:1:2", false}};
  for (const auto& c : cases) EXPECT_EQ(is_target(c.target), c.valid) << c.target;
}

}  // namespace
}  // namespace orvo::store::autosave
