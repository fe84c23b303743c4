#include "store/database.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <thread>

#include "store/schema.h"
#include "support/site_fixture.h"

namespace orvo::store {
namespace {

using orvo::testing::TempDir;

class DatabaseTest : public ::testing::Test {
 protected:
  DatabaseTest() : db(Database::open(dir.path() / "t.db", Database::Mode::kCreate)) {
    create_schema(db);
  }
  TempDir dir;
  Database db;
};

TEST_F(DatabaseTest, SchemaHasEveryTableAndColumnTheSystemUses) {
  const std::map<std::string, std::set<std::string>> expected = {
      {"Config",
       {"STimeOut", "Language", "RemoteImageSavePath", "PhotoNews", "YourDomain", "WordSize",
        "ReviewTemplet", "ReviewCount"}},
      {"UserManage", {"UserName", "UserPassword", "Purview", "SystemSet", "CategoryID"}},
      {"Category",
       {"CategoryID", "CategoryParent", "CategoryPath", "CategoryName", "FileExt", "PageSize",
        "NewsTemplet", "CategoryIndexTemplet", "CategorySubPageTemplet", "UpParentCategory"}},
      {"News",
       {"NewsID",   "CategoryID", "Title",           "sTitle",   "TitleColor", "sTitleColor",
        "Content",  "Keyword",    "InputDate",       "Source",   "SourceUrl",  "Author",
        "Editer",   "Click",      "FileName",        "DatePath", "PageNo",     "Recommend",
        "Auditing", "InputUser",  "SpecialtyNewsID", "ObjUrl",   "TitleNews",  "NewsRate",
        "PicPath",  "PicDepict"}},
      {"Review", {"NewsID", "PageNo", "ReviewName", "ReviewContent", "IP", "InputDate"}},
      {"SpecialtyCategory", {"SpecialtyID", "SpecialtyPath", "FileExt"}},
      {"SpecialtyNews",
       {"SpecialtyNewsID", "SpecialtyID", "Title", "FileName", "Content", "InputDate"}},
      {"IndexManage", {"IndexPath", "IndexTemplet", "AtUp"}},
      {"UrlManage", {"UrlID", "UrlName", "UrlPath"}},
      {"SourceManage", {"SourceName", "SourceUrl"}},
  };
  for (const auto& [table, columns] : expected) {
    std::set<std::string> found;
    for (Cursor c = db.query("SELECT name FROM pragma_table_info(?)", {table}); !c.eof(); c.next())
      found.insert(c.field("name").text());
    for (const auto& column : columns) EXPECT_TRUE(found.count(column)) << table << "." << column;
  }
  create_schema(db);  // a second run keeps what is there
}

TEST_F(DatabaseTest, ValuesAreBoundNeverSpliced) {
  const std::string hostile = "x' OR '1'='1";
  db.execute("INSERT INTO SourceManage (SourceName, SourceUrl) VALUES (?, ?)", {hostile, "u"});
  db.execute("INSERT INTO SourceManage (SourceName, SourceUrl) VALUES (?, ?)", {"other", "v"});
  CountedResult r =
      db.query_counted("SELECT SourceUrl FROM SourceManage WHERE SourceName = ?", {hostile});
  ASSERT_EQ(r.row_count(), 1u);
  EXPECT_EQ(r.field("SourceUrl").text(), "u");
  EXPECT_TRUE(db.query("SELECT * FROM SourceManage WHERE SourceName = ?", {"x"}).eof());
  EXPECT_THROW(db.execute("SELECT ?", {}), DbError);  // parameter count must match
}

TEST_F(DatabaseTest, NullStaysApartFromTheEmptyText) {
  db.execute(
      "INSERT INTO News (CategoryID, InputDate, sTitle, PicPath) VALUES ('1', '2005-03-01 "
      "09:30:05', NULL, '')");
  Cursor c = db.query("SELECT sTitle, PicPath, Click, Auditing FROM News");
  EXPECT_TRUE(c.field("sTitle").is_null());
  EXPECT_EQ(c.field("sTitle").text(), "");
  EXPECT_FALSE(c.field("PicPath").is_null());
  EXPECT_EQ(c.field("click").integer(), 0);  // field names ignore case
  EXPECT_FALSE(c.field("Auditing").truth());
}

TEST_F(DatabaseTest, ReadingAMissingFieldOrPastTheEndFails) {
  Cursor c = db.query("SELECT Language FROM Config");
  ASSERT_TRUE(c.eof());
  try {
    (void)c.field("Language");
    FAIL();
  } catch (const DbError& e) {
    EXPECT_EQ(e.number(), failure_number::kNoCurrentRow);
  }
  db.execute("INSERT INTO Config (Language) VALUES ('en')");
  Cursor d = db.query("SELECT Language FROM Config");
  try {
    (void)d.field("Nope");
    FAIL();
  } catch (const DbError& e) {
    EXPECT_EQ(e.number(), failure_number::kNoSuchField);
  }
}

TEST_F(DatabaseTest, FailuresCarrySqliteCodeMessageAndCallerLine) {
  const unsigned line = std::source_location::current().line() + 2;
  try {
    db.query("SELECT * FROM NoSuchTable");
    FAIL();
  } catch (const DbError& e) {
    EXPECT_EQ(e.number(), 1);  // SQLITE_ERROR
    EXPECT_STREQ(e.what(), "no such table: NoSuchTable");
    EXPECT_EQ(e.line(), line);
  }
}

TEST_F(DatabaseTest, OpeningAMissingFileFailsInsteadOfCreatingOne) {
  EXPECT_THROW(Database::open(dir.path() / "missing.db"), DbError);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing.db"));
}

TEST_F(DatabaseTest, WritableResultAddsAndUpdatesRows) {
  WritableResult w = db.open_writable("SpecialtyNews", "");
  EXPECT_EQ(w.row_count(), 0u);
  w.add_new();
  w.set("SpecialtyID", 2);
  w.set("Title", "Elections");
  w.set("InputDate", "2005-03-01 09:30:05");
  w.update();
  const auto id = w.field("SpecialtyNewsID").integer();
  EXPECT_GT(id, 0);
  EXPECT_EQ(w.field("FileName").text(), "");  // the column default shows after the insert
  EXPECT_THROW(w.set("NoSuchColumn", 1), DbError);

  WritableResult again = db.open_writable("SpecialtyNews", "SpecialtyNewsID = ?", {id});
  ASSERT_EQ(again.row_count(), 1u);
  again.set("Title", "Votes");
  again.update();
  Cursor stored =
      db.query("SELECT Title, SpecialtyID FROM SpecialtyNews WHERE SpecialtyNewsID = ?", {id});
  EXPECT_EQ(stored.field("Title").text(), "Votes");
  EXPECT_EQ(stored.field("SpecialtyID").integer(), 2);
  EXPECT_THROW(db.open_writable("News; DROP TABLE News", ""), DbError);
}

TEST_F(DatabaseTest, TransactionRollsBackWhenTheBodyThrows) {
  EXPECT_THROW(db.transaction([&] {
    db.execute("INSERT INTO SourceManage (SourceName) VALUES ('a')");
    throw Failure(1, "stop");
  }),
               Failure);
  EXPECT_TRUE(db.query("SELECT * FROM SourceManage").eof());
}

TEST_F(DatabaseTest, AFailedCommitRollsBack) {
  db.execute_script(
      "PRAGMA foreign_keys = ON; CREATE TABLE Parent (ID INTEGER PRIMARY KEY); "
      "CREATE TABLE Child (ParentID INTEGER REFERENCES Parent (ID) DEFERRABLE INITIALLY "
      "DEFERRED);");
  // The missing parent is found only at COMMIT.
  EXPECT_THROW(db.transaction([&] { db.execute("INSERT INTO Child (ParentID) VALUES (1)"); }),
               DbError);
  EXPECT_TRUE(db.query("SELECT * FROM Child").eof());
  // Nothing of it is left open: the next transaction starts and commits.
  db.transaction([&] { db.execute("INSERT INTO Parent (ID) VALUES (1)"); });
  EXPECT_FALSE(db.query("SELECT * FROM Parent").eof());
}

TEST_F(DatabaseTest, TwoArticlesOfACategoryNeverShareAFileName) {
  const auto insert = [&](const char* chain, const char* date_path, const char* file) {
    db.execute(
        "INSERT INTO News (CategoryID, InputDate, DatePath, FileName) VALUES (?, '2005-03-01 "
        "09:30:05', ?, ?)",
        {chain, date_path, file});
  };
  insert("3,17", "20050301", "093005");
  insert("3", "20050301", "093005");     // another category
  insert("3,17", "20050302", "093005");  // another day
  try {
    insert("3,17", "20050301", "093005");
    FAIL();
  } catch (const DbError& e) {
    EXPECT_TRUE(e.unique_conflict());
  }
  // A database made before the index gets it from the schema run.
  db.execute("DROP INDEX News_Category_File");
  create_schema(db);
  EXPECT_THROW(insert("3", "20050301", "093005"), DbError);
}

TEST_F(DatabaseTest, TwoConnectionsWriteAtOnceWithoutFailing) {
  // Two requests, each with its own connection, adding articles at the same time.
  const auto writer = [&](int who, std::vector<std::string>& errors) {
    try {
      Database own = Database::open(dir.path() / "t.db");
      for (int i = 0; i < 40; ++i)
        own.transaction([&] {
          own.execute(
              "INSERT INTO News (CategoryID, InputDate, Title, FileName) VALUES ('1', "
              "'2005-03-01 00:00:00', ?, ?)",
              {std::to_string(who) + "-" + std::to_string(i),
               std::to_string(who) + "-" + std::to_string(i)});
          own.execute("UPDATE News SET Click = Click + 1 WHERE CategoryID = '1'");
        });
    } catch (const DbError& e) {
      errors.push_back(e.what());
    }
  };
  std::vector<std::string> errors_a, errors_b;
  std::thread a(writer, 1, std::ref(errors_a)), b(writer, 2, std::ref(errors_b));
  a.join();
  b.join();
  EXPECT_TRUE(errors_a.empty() && errors_b.empty()) << (errors_a.empty() ? "" : errors_a[0]);
  EXPECT_EQ(db.query("SELECT count(*) FROM News").field(0).integer(), 80);
}

TEST(Value, TruthAndNumbers) {
  EXPECT_TRUE(Value::yes_no(true).truth());
  EXPECT_EQ(Value::yes_no(true).integer(), -1);
  EXPECT_TRUE(Value(1).truth());
  EXPECT_TRUE(Value("True").truth());
  EXPECT_FALSE(Value("false").truth());
  EXPECT_FALSE(Value().truth());
  EXPECT_EQ(Value(" 42 ").integer(), 42);
  EXPECT_EQ(Value(2.0).text(), "2");
  EXPECT_THROW(Value("abc").integer(), Failure);
}

}  // namespace
}  // namespace orvo::store
