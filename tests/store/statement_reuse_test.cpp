// A connection reuses its prepared statements: the same text with new
// values, a statement still open when its text comes again, a changed
// table, and no read left open by a statement waiting for its next use.
#include <gtest/gtest.h>

#include <memory>

#include "store/database.h"
#include "support/site_fixture.h"

namespace orvo::store {
namespace {

using orvo::testing::TempDir;

class StatementReuseTest : public ::testing::Test {
 protected:
  StatementReuseTest() : db(Database::open(dir.path() / "t.db", Database::Mode::kCreate)) {
    db.execute_script("CREATE TABLE T (id INTEGER PRIMARY KEY, name TEXT)");
    for (const char* name : {"a", "b", "c"}) db.execute("INSERT INTO T (name) VALUES (?)", {name});
  }
  std::string name_of(Database& d, int id) {
    return d.query("SELECT name FROM T WHERE id = ?", {id}).field(0).text();
  }
  TempDir dir;
  Database db;
};

TEST_F(StatementReuseTest, TheSameTextWithOtherValues) {
  EXPECT_EQ(name_of(db, 1), "a");
  EXPECT_EQ(name_of(db, 3), "c");
  EXPECT_TRUE(db.query("SELECT name FROM T WHERE id = ?", {9}).eof());
  EXPECT_EQ(name_of(db, 2), "b");
  // A failed bind leaves the statement fit for the next use.
  EXPECT_THROW(db.query("SELECT name FROM T WHERE id = ?", {1, 2}), DbError);
  EXPECT_EQ(name_of(db, 1), "a");
}

TEST_F(StatementReuseTest, ATextRunWhileItsStatementIsStillOpen) {
  std::string pairs;
  for (Cursor outer = db.query("SELECT name FROM T WHERE id >= ? ORDER BY id", {2}); !outer.eof();
       outer.next())
    for (Cursor inner = db.query("SELECT name FROM T WHERE id >= ? ORDER BY id", {3}); !inner.eof();
         inner.next())
      pairs += outer.field(0).text() + inner.field(0).text() + " ";
  EXPECT_EQ(pairs, "bc cc ");
}

TEST_F(StatementReuseTest, AChangedTableShowsItsNewColumns) {
  EXPECT_EQ(db.query("SELECT * FROM T WHERE id = 1").columns().size(), 2);
  db.execute_script("ALTER TABLE T ADD COLUMN extra TEXT DEFAULT 'x'");
  Cursor c = db.query("SELECT * FROM T WHERE id = 1");
  ASSERT_EQ(c.columns().size(), 3);
  EXPECT_EQ(c.field("extra").text(), "x");
}

// A statement left half-read and put aside must not keep its snapshot: the
// next use sees what another connection wrote since.
TEST_F(StatementReuseTest, AStatementPutAsideHoldsNoRead) {
  Database other = Database::open(dir.path() / "t.db");
  {
    Cursor half = db.query("SELECT name FROM T ORDER BY id");
    EXPECT_EQ(half.field(0).text(), "a");
  }
  other.execute("INSERT INTO T (name) VALUES ('d')");
  size_t rows = 0;
  for (Cursor all = db.query("SELECT name FROM T ORDER BY id"); !all.eof(); all.next()) ++rows;
  EXPECT_EQ(rows, 4u);
}

TEST_F(StatementReuseTest, ACursorMayOutliveItsConnection) {
  std::unique_ptr<Cursor> kept;
  {
    Database short_lived = Database::open(dir.path() / "t.db");
    kept = std::make_unique<Cursor>(short_lived.query("SELECT name FROM T ORDER BY id"));
    EXPECT_EQ(name_of(short_lived, 2), "b");  // a statement idle in the cache at the close
  }
  kept.reset();  // finalised, not handed to the cache that went with the connection
}

TEST_F(StatementReuseTest, TheFileOfTheConnection) {
  EXPECT_EQ(std::filesystem::canonical(db.address()),
            std::filesystem::canonical(dir.path() / "t.db"));
  EXPECT_EQ(name_of(*std::make_unique<Database>(Database::open(db.address())), 3), "c");
}

}  // namespace
}  // namespace orvo::store
