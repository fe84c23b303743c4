// The search index on a real database: brought to an older database by the
// schema step, kept in step by the triggers, rebuilt for a category.
#include "store/search_index.h"

#include <gtest/gtest.h>

#include "store/database.h"
#include "store/schema.h"
#include "support/site_fixture.h"

namespace orvo::store {
namespace {

std::vector<std::string> found(Database& db, const std::vector<std::string>& terms) {
  std::vector<std::string> titles;
  for (const SearchHit& hit : search_articles(db, terms, 0, 20).hits) titles.push_back(hit.title);
  return titles;
}

class SearchIndexTest : public ::testing::Test {
 protected:
  SearchIndexTest() : db(Database::open(dir.path() / "news.db", Database::Mode::kCreate)) {
    create_schema(db);
  }
  void add(const std::string& chain, const std::string& title, const std::string& content) {
    db.execute(
        "INSERT INTO News (CategoryID, Title, Content, Auditing, InputDate, FileName) VALUES (?, "
        "?, "
        "?, -1, '2026-01-01 00:00:00', ?)",
        {chain, title, content, std::to_string(++added)});
  }
  int added = 0;
  testing::TempDir dir;
  Database db;
};

TEST_F(SearchIndexTest, AnOlderDatabaseGainsTheIndexOfItsArticlesAndTheNewColumns) {
  // As a database of the version before the index: no table, no triggers, no new columns.
  db.execute_script(
      "DROP TABLE NewsSearch; DROP TRIGGER NewsSearch_Insert; DROP TRIGGER NewsSearch_Delete; "
      "DROP TRIGGER NewsSearch_Update; ALTER TABLE Config DROP COLUMN ClickOnce; ALTER TABLE "
      "Config DROP COLUMN ReviewAudit; "
      "ALTER TABLE Review DROP COLUMN Auditing;");
  db.execute("INSERT INTO Review (NewsID, ReviewContent) VALUES ('1', 'before approval')");
  db.execute("INSERT INTO Config (Language) VALUES ('en')");
  add("1", "Stored before", "<p>old <i>heron</i></p>");
  create_schema(db);
  EXPECT_EQ(found(db, {"heron"}), std::vector<std::string>{"Stored before"});
  EXPECT_EQ(db.query("SELECT ClickOnce || ReviewAudit FROM Config").field(0).text(), "00");
  EXPECT_EQ(db.query("SELECT Auditing FROM Review").field(0).integer(), -1)
      << "reviews from before the setting count as approved";
  create_schema(db);
  EXPECT_EQ(found(db, {"heron"}).size(), 1u) << "a second run indexes nothing twice";
  add("1", "Stored after", "<p>heron</p>");
  EXPECT_EQ(found(db, {"heron"}).size(), 2u) << "the triggers are back";
}

TEST_F(SearchIndexTest, ARebuildIndexesTheCategoryAfresh) {
  add("1", "Egret", "<p>x</p>");
  add("2", "Egret too", "<p>x</p>");
  // A change that bypassed the triggers: the index no longer holds the articles.
  db.execute("DELETE FROM NewsSearch");
  rebuild_search_index(db, "1");
  EXPECT_EQ(found(db, {"egret"}), std::vector<std::string>{"Egret"});
}

TEST_F(SearchIndexTest, ShortAndLongWordsTogether) {
  add("1", "Go north", "<p>a cold wind</p>");
  add("1", "Go south", "<p>a warm wind</p>");
  EXPECT_EQ(found(db, {"go", "cold"}), std::vector<std::string>{"Go north"});
  EXPECT_EQ(found(db, {"go"}).size(), 2u);
  EXPECT_TRUE(found(db, {}).empty());
}

}  // namespace
}  // namespace orvo::store
