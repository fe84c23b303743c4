// Who changed an article last, on a database made before it was recorded:
// the schema step takes the adding user and date, once.
#include <gtest/gtest.h>

#include "store/database.h"
#include "store/schema.h"
#include "support/schema_fixture.h"
#include "support/test_database.h"

namespace orvo::store {
namespace {

// Imitates an older database by removing the two change columns after a row is stored, then runs
// create_schema to bring them back filled. A later edit and another run show that the filling
// isn't repeated.
class ChangedByTest : public orvo::testing::FreshSchemaTest {};

INSTANTIATE_TEST_SUITE_P(Engines, ChangedByTest,
                         ::testing::Values(EngineKind::kSqlite, EngineKind::kPostgres),
                         orvo::testing::EngineName());

TEST_P(ChangedByTest, AnOlderDatabaseNamesTheAddingUserAsTheLastChangeOnce) {
  const std::int64_t id =
      db->query(
            "INSERT INTO News (CategoryID, Title, InputDate, InputUser, FileName) VALUES "
            "('1', 'Pelican', '2026-01-01 10:00:00', 'writer', 'p') RETURNING NewsID")
          .field(0)
          .integer();
  // The index goes first because SQLite refuses to drop a column that an index uses.
  db->execute_script(
      "DROP INDEX News_ChangedBy; ALTER TABLE News DROP COLUMN ChangedBy; "
      "ALTER TABLE News DROP COLUMN ChangedAt;");
  create_schema(*db);
  const auto last = [&] {
    Cursor c = db->query("SELECT ChangedBy, ChangedAt FROM News WHERE NewsID = ?", {id});
    return c.field(0).text() + " " + c.field(1).text();
  };
  EXPECT_EQ(last(), "writer 2026-01-01 10:00:00");
  // These values differ from InputUser and InputDate, so a second filling would show as "writer
  // 2026-01-01 10:00:00".
  db->execute("UPDATE News SET ChangedBy = 'editor', ChangedAt = '2026-02-01 09:00:00'");
  create_schema(*db);
  EXPECT_EQ(last(), "editor 2026-02-01 09:00:00") << "a second run leaves later changes alone";
}

}  // namespace
}  // namespace orvo::store
