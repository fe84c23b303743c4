// The version of an article row on a real database of either engine: counted
// up by a write of what the pages show, whoever writes, left by the other
// writes, and brought to a database made before it by the schema step.
#include <gtest/gtest.h>

#include <optional>

#include "store/database.h"
#include "store/schema.h"
#include "support/schema_fixture.h"
#include "support/site_fixture.h"
#include "support/test_database.h"

namespace orvo::store {
namespace {

using orvo::testing::TempDir;
using orvo::testing::TestDatabase;

class RowVersionTest : public orvo::testing::FreshSchemaTest {
 protected:
  std::int64_t add(const std::string& title) {
    // The title is bound twice and so serves as FileName too, which gives rows with different
    // titles different file names.
    return db
        ->query(
            "INSERT INTO News (CategoryID, Title, Content, InputDate, FileName) VALUES "
            "('1', ?, 'body', '2026-01-01 00:00:00', ?) RETURNING NewsID",
            {title, title})
        .field(0)
        .integer();
  }
  long long version(std::int64_t id) {
    return db->query("SELECT RowVersion FROM News WHERE NewsID = ?", {id}).field(0).integer();
  }
};

INSTANTIATE_TEST_SUITE_P(Engines, RowVersionTest,
                         ::testing::Values(EngineKind::kSqlite, EngineKind::kPostgres),
                         orvo::testing::EngineName());

TEST_P(RowVersionTest, AWriteOfWhatThePagesShowCountsUpTheRowOnly) {
  const std::int64_t id = add("Pelican"), other = add("Heron");
  EXPECT_EQ(version(id), 0);
  // The writes run in this order on one row, so each number is a running total. Two shown columns
  // in one statement count once, as the second write takes 1 to 2. PageNo set together with
  // CategoryID gives 3, while PageNo alone leaves it at 3.
  const struct {
    const char* sql;
    long long after;
  } writes[] = {
      {"UPDATE News SET Title = 'Albatross' WHERE NewsID = ?", 1},
      {"UPDATE News SET Content = 'new', Keyword = 'k' WHERE NewsID = ?", 2},
      {"UPDATE News SET CategoryID = '2', PageNo = 4 WHERE NewsID = ?", 3},
      {"UPDATE News SET Click = Click + 1 WHERE NewsID = ?", 3},
      {"UPDATE News SET PageNo = 2 WHERE NewsID = ?", 3},
      {"UPDATE News SET Auditing = -1 WHERE NewsID = ?", 3},
  };
  for (const auto& w : writes) {
    db->execute(w.sql, {id});
    EXPECT_EQ(version(id), w.after) << w.sql;
  }
  // A trigger that counted up more than the written row would show here.
  EXPECT_EQ(version(other), 0);
}

TEST_P(RowVersionTest, AnOlderDatabaseGainsTheVersionWithItsRowsAtNought) {
  const std::int64_t id = add("Pelican");
  // On PostgreSQL the trigger goes with its function through CASCADE. On SQLite the trigger has to
  // go first, since a column that a trigger still names cannot be dropped.
  db->execute_script(
      pg() ? "DROP FUNCTION orvo_row_version() CASCADE; "
             "ALTER TABLE News DROP COLUMN RowVersion;"
           : "DROP TRIGGER News_RowVersion; ALTER TABLE News DROP COLUMN RowVersion;");
  create_schema(*db);
  EXPECT_EQ(version(id), 0);
  db->execute("UPDATE News SET Title = 'Albatross' WHERE NewsID = ?", {id});
  EXPECT_EQ(version(id), 1) << "the trigger is back";
  // The step now meets a row already at 1. The 2 below also shows that the step did not set the
  // count back, which would end at 1.
  create_schema(*db);
  db->execute("UPDATE News SET Title = 'Heron' WHERE NewsID = ?", {id});
  EXPECT_EQ(version(id), 2) << "a second run adds no second trigger";
}

}  // namespace
}  // namespace orvo::store
