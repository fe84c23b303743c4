/*
 * Exercises the database layer on a real database: binding, reading and writing rows, error
 * details, transactions, two connections at once, and the points where the engines' SQL differs.
 * DatabaseTest opens `db` and builds the schema before a case runs; the cases then work through
 * Database, Cursor, WritableResult and Dialect. Where a second connection is needed it is opened
 * at the same address, so both see one database. Value and numbered_placeholders depend on their
 * arguments alone and are tested without a database. Where the engines answer differently, a case
 * picks its expectation with pg().
 */
#include "store/database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <thread>

#include "base/text.h"
#include "store/keyed_lock.h"
#include "store/schema.h"
#include "support/site_fixture.h"
#include "support/test_database.h"

namespace orvo::store {
namespace {

using orvo::testing::TempDir;
using orvo::testing::TestDatabase;

// Every test here runs on both engines; PostgreSQL's are skipped without a
// test server.
class DatabaseTest : public ::testing::TestWithParam<EngineKind> {
 protected:
  // The skip returns before `place` is set, so a missing server never leads to an attempt to
  // connect. Creation mode is needed because a plain open refuses a SQLite file that doesn't exist
  // yet.
  void SetUp() override {
    if (pg() && orvo::testing::test_pg_server().empty()) GTEST_SKIP() << "no ORVO_TEST_PG";
    place.emplace(GetParam(), dir.path() / "t.db");
    db = std::make_unique<Database>(Database::open(place->address(), Database::Mode::kCreate));
    create_schema(*db);
  }
  bool pg() const { return GetParam() == EngineKind::kPostgres; }
  // Opens without creation mode, so it relies on SetUp having made the database already.
  Database open_other() { return Database::open(place->address()); }

  // Members are destroyed in reverse order: the connection closes first, then `place` goes, then
  // the directory. Reordering them would take the database away under an open connection.
  TempDir dir;
  std::optional<TestDatabase> place;
  std::unique_ptr<Database> db;
};

INSTANTIATE_TEST_SUITE_P(Engines, DatabaseTest,
                         ::testing::Values(EngineKind::kSqlite, EngineKind::kPostgres),
                         orvo::testing::EngineName());

// Checks one direction only: a listed column that is missing fails, while an extra table or column
// passes.
TEST_P(DatabaseTest, SchemaHasEveryTableAndColumnTheSystemUses) {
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
    std::set<std::string> found;  // PostgreSQL keeps them in lower case
    // Unquoted names are folded to lower case by PostgreSQL, so the bound table name is lowered to
    // match. current_schema() keeps tables of the same name in other schemas out of the result.
    const char* sql = pg() ? "SELECT column_name AS name FROM information_schema.columns WHERE "
                             "table_schema = current_schema() AND table_name = lower(?)"
                           : "SELECT name FROM pragma_table_info(?)";
    for (Cursor c = db->query(sql, {table}); !c.eof(); c.next())
      found.insert(text::to_lower(c.field("name").text()));
    for (const auto& column : columns)
      EXPECT_TRUE(found.count(text::to_lower(column))) << table << "." << column;
  }
  create_schema(*db);  // a second run keeps what is there
}

TEST_P(DatabaseTest, ValuesAreBoundNeverSpliced) {
  // Spliced into the query below, this would read SourceName = 'x' OR '1'='1' and match both rows.
  // Bound, it is one odd name and matches one.
  const std::string hostile = "x' OR '1'='1";
  db->execute("INSERT INTO SourceManage (SourceName, SourceUrl) VALUES (?, ?)", {hostile, "u"});
  db->execute("INSERT INTO SourceManage (SourceName, SourceUrl) VALUES (?, ?)", {"other", "v"});
  CountedResult r =
      db->query_counted("SELECT SourceUrl FROM SourceManage WHERE SourceName = ?", {hostile});
  ASSERT_EQ(r.row_count(), 1u);
  EXPECT_EQ(r.field("SourceUrl").text(), "u");
  EXPECT_TRUE(db->query("SELECT * FROM SourceManage WHERE SourceName = ?", {"x"}).eof());
  EXPECT_THROW(db->execute("SELECT ?", {}), DbError);  // parameter count must match
}

TEST_P(DatabaseTest, NullStaysApartFromTheEmptyText) {
  db->execute(
      "INSERT INTO News (CategoryID, InputDate, sTitle, PicPath) VALUES ('1', '2005-03-01 "
      "09:30:05', NULL, '')");
  // text() gives "" for null too, so is_null() is what tells sTitle from PicPath. Click and
  // Auditing were left out of the insert and must still read as 0 and false.
  Cursor c = db->query("SELECT sTitle, PicPath, Click, Auditing FROM News");
  EXPECT_TRUE(c.field("sTitle").is_null());
  EXPECT_EQ(c.field("sTitle").text(), "");
  EXPECT_FALSE(c.field("PicPath").is_null());
  EXPECT_EQ(c.field("click").integer(), 0);  // field names ignore case
  EXPECT_FALSE(c.field("Auditing").truth());
}

TEST_P(DatabaseTest, ReadingAMissingFieldOrPastTheEndFails) {
  // A new schema leaves Config without rows, so this cursor starts at its end. The second query
  // has a row, which leaves the unknown name as the sole reason to fail.
  Cursor c = db->query("SELECT Language FROM Config");
  ASSERT_TRUE(c.eof());
  try {
    (void)c.field("Language");
    FAIL();
  } catch (const DbError& e) {
    EXPECT_EQ(e.number(), failure_number::kNoCurrentRow);
  }
  db->execute("INSERT INTO Config (Language) VALUES ('en')");
  Cursor d = db->query("SELECT Language FROM Config");
  try {
    (void)d.field("Nope");
    FAIL();
  } catch (const DbError& e) {
    EXPECT_EQ(e.number(), failure_number::kNoSuchField);
  }
}

TEST_P(DatabaseTest, FailuresCarryTheEngineCodeMessageAndCallerLine) {
  // The query stands two lines below this one, hence the 2. A line added or removed between them,
  // even a comment, breaks the check of e.line().
  const unsigned line = std::source_location::current().line() + 2;
  try {
    db->query("SELECT * FROM NoSuchTable");
    FAIL();
  } catch (const DbError& e) {
    // Worked out with P as 25: 4*1679616 + 2*46656 + 25*1296 + 0*36 + 1 = 6844177.
    EXPECT_EQ(e.number(), pg() ? 6844177 : 1);  // SQLSTATE 42P01 read in base 36, SQLITE_ERROR
    EXPECT_STREQ(e.what(), pg() ? "relation \"nosuchtable\" does not exist (SQLSTATE 42P01)"
                                : "no such table: NoSuchTable");
    EXPECT_EQ(e.line(), line);
  }
}

TEST_P(DatabaseTest, OpeningAMissingFileFailsInsteadOfCreatingOne) {
  if (pg()) GTEST_SKIP() << "a database is not a file";
  EXPECT_THROW(Database::open(dir.path() / "missing.db"), DbError);
  // SQLite can create a file on opening, so the exception alone wouldn't prove that no empty
  // database was left behind.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing.db"));
}

TEST_P(DatabaseTest, WritableResultAddsAndUpdatesRows) {
  WritableResult w = db->open_writable("SpecialtyNews", "");
  EXPECT_EQ(w.row_count(), 0u);
  w.add_new();
  w.set("SpecialtyID", 2);
  w.set("Title", "Elections");
  w.set("InputDate", "2005-03-01 09:30:05");
  w.update();
  // After update() the same object shows the stored row, including the key the database assigned.
  const auto id = w.field("SpecialtyNewsID").integer();
  EXPECT_GT(id, 0);
  EXPECT_EQ(w.field("FileName").text(), "");  // the column default shows after the insert
  EXPECT_THROW(w.set("NoSuchColumn", 1), DbError);

  WritableResult again = db->open_writable("SpecialtyNews", "SpecialtyNewsID = ?", {id});
  ASSERT_EQ(again.row_count(), 1u);
  again.set("Title", "Votes");
  again.update();
  // Read back through a separate query, the row has the new title and still has SpecialtyID 2: an
  // update leaves columns that were not set as they were.
  Cursor stored =
      db->query("SELECT Title, SpecialtyID FROM SpecialtyNews WHERE SpecialtyNewsID = ?", {id});
  EXPECT_EQ(stored.field("Title").text(), "Votes");
  EXPECT_EQ(stored.field("SpecialtyID").integer(), 2);
  // A table name can't be bound as a parameter, so open_writable itself has to refuse text that
  // isn't a plain name.
  EXPECT_THROW(db->open_writable("News; DROP TABLE News", ""), DbError);
}

TEST_P(DatabaseTest, TransactionRollsBackWhenTheBodyThrows) {
  // The exception comes out with its own type, not turned into a DbError, and the insert before it
  // is undone.
  EXPECT_THROW(db->transaction([&] {
    db->execute("INSERT INTO SourceManage (SourceName) VALUES ('a')");
    throw Failure(1, "stop");
  }),
               Failure);
  EXPECT_TRUE(db->query("SELECT * FROM SourceManage").eof());
}

TEST_P(DatabaseTest, AFailedCommitRollsBack) {
  // SQLite checks foreign keys only on a connection that has switched them on, and ignores the
  // switch inside a transaction, so it comes first. PostgreSQL needs no switch.
  db->execute_script(
      std::string(pg() ? "" : "PRAGMA foreign_keys = ON; ") +
      "CREATE TABLE Parent (ID INTEGER PRIMARY KEY); "
      "CREATE TABLE Child (ParentID INTEGER REFERENCES Parent (ID) DEFERRABLE INITIALLY "
      "DEFERRED);");
  // The missing parent is found only at COMMIT.
  EXPECT_THROW(db->transaction([&] { db->execute("INSERT INTO Child (ParentID) VALUES (1)"); }),
               DbError);
  // When a deferred key fails at COMMIT, SQLite keeps the transaction open, whereas PostgreSQL
  // ends it. Without an explicit rollback the orphan row would still be visible here on SQLite.
  EXPECT_TRUE(db->query("SELECT * FROM Child").eof());
  // Nothing of it is left open: the next transaction starts and commits.
  db->transaction([&] { db->execute("INSERT INTO Parent (ID) VALUES (1)"); });
  EXPECT_FALSE(db->query("SELECT * FROM Parent").eof());
}

TEST_P(DatabaseTest, TwoArticlesOfACategoryNeverShareAFileName) {
  const auto insert = [&](const char* chain, const char* date_path, const char* file) {
    db->execute(
        "INSERT INTO News (CategoryID, InputDate, DatePath, FileName) VALUES (?, '2005-03-01 "
        "09:30:05', ?, ?)",
        {chain, date_path, file});
  };
  // Category, day and file name form the key together. The next two inserts each change one part
  // and pass; the one in the try block repeats all three and must be reported as a unique
  // conflict.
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
  db->execute("DROP INDEX News_Category_File");
  create_schema(*db);
  // This key was stored by the second insert above, so it is refused only if the schema run really
  // brought the index back.
  EXPECT_THROW(insert("3", "20050301", "093005"), DbError);
}

TEST_P(DatabaseTest, TwoConnectionsWriteAtOnceWithoutFailing) {
  // Two requests, each with its own connection, adding articles at the same time.
  const auto writer = [&](int who, std::vector<std::string>& errors) {
    // An exception that leaves a thread's function ends the whole program, so failures are kept as
    // text and checked after the joins.
    try {
      // Each thread opens a connection of its own; `db` is left to the main thread.
      Database own = open_other();
      for (int i = 0; i < 40; ++i)
        own.transaction([&] {
          // Both change every row of the category: on PostgreSQL they would
          // lock those rows in different orders and one would fail as a
          // deadlock, unless they take the category's key first.
          lock_key(own, "category", "1");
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
  // std::thread copies its arguments, so std::ref is needed for the errors to reach these vectors.
  // Each thread has its own vector, and they are read only after both joins, so no lock is needed.
  std::thread a(writer, 1, std::ref(errors_a)), b(writer, 2, std::ref(errors_b));
  a.join();
  b.join();
  EXPECT_TRUE(errors_a.empty() && errors_b.empty()) << (errors_a.empty() ? "" : errors_a[0]);
  // Two writers with 40 articles each make 80; fewer would mean a lost insert.
  EXPECT_EQ(db->query("SELECT count(*) FROM News").field(0).integer(), 80);
}

// Yes is kept as -1, yet 1 and "True" in any of the tested forms count as true as well. Null is
// false. Spaces around a number are ignored, a whole double prints without a decimal point, and
// text that isn't a number throws instead of reading as 0.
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

namespace orvo::store {
namespace {

// Numbers rise only for marks that are real parameters. A doubled quote keeps the literal open, a
// line comment ends at its newline, and a backslash escapes nothing, so '\' is a complete literal.
// After a quote that is never closed, the rest stays untouched.
TEST(NumberedPlaceholders, OnlyThoseOutsideQuotesAndComments) {
  const struct {
    const char* sql;
    const char* numbered;
  } cases[] = {
      {"SELECT ? , ?", "SELECT $1 , $2"},
      {"WHERE a = '?' AND b = ?", "WHERE a = '?' AND b = $1"},
      {"WHERE a = 'it''s ?' AND b = ?", "WHERE a = 'it''s ?' AND b = $1"},
      {"SELECT \"odd?name\", ? -- why?\n, ?", "SELECT \"odd?name\", $1 -- why?\n, $2"},
      {"SELECT /* ? */ ?", "SELECT /* ? */ $1"},
      {"LIKE ? ESCAPE '\\'", "LIKE $1 ESCAPE '\\'"},
      {"WHERE a = 'open ?", "WHERE a = 'open ?"},
  };
  for (const auto& c : cases) EXPECT_EQ(numbered_placeholders(c.sql), c.numbered) << c.sql;
}

TEST_P(DatabaseTest, AFailedAttemptLeavesTheTransactionGoing) {
  db->execute("INSERT INTO News (CategoryID, DatePath, FileName) VALUES ('1', 'd', 'f')");
  // In PostgreSQL a failed statement blocks the rest of its transaction until a rollback, at least
  // to a savepoint. attempt() must contain the failure, or the insert of 'g' would fail too.
  db->transaction([&] {
    EXPECT_THROW(db->attempt([&] {
      db->execute("INSERT INTO News (CategoryID, DatePath, FileName) VALUES ('1', 'd', 'f')");
    }),
                 DbError);
    db->execute("INSERT INTO News (CategoryID, DatePath, FileName) VALUES ('1', 'd', 'g')");
  });
  EXPECT_EQ(db->query("SELECT count(*) FROM News").field(0).integer(), 2);
}

TEST_P(DatabaseTest, KeysAssignedByTheDatabaseFollowKeysGivenExplicitly) {
  db->execute("INSERT INTO Category (CategoryID, CategoryPath) VALUES (7, 'a')");
  // An explicit key doesn't advance a PostgreSQL sequence by itself, so a plain sequence would
  // hand out 1 here. SQLite continues from the largest key, and both must give 8.
  const auto next =
      db->query("INSERT INTO Category (CategoryPath) VALUES ('b') RETURNING CategoryID")
          .field(0)
          .integer();
  EXPECT_EQ(next, 8);
}

TEST_P(DatabaseTest, TextOrdersBytewiseAndLikeIgnoresOnlyAsciiCase) {
  const std::vector<std::string> chains = {"2-x", "b", "2,3", "20", "B", "2", "\xc3\x89", "a"};
  for (const std::string& c : chains)
    db->execute("INSERT INTO News (CategoryID, Title) VALUES (?, ?)", {c, "\xc3\x89lan " + c});
  std::vector<std::string> sorted = chains, found;
  // std::string compares by unsigned byte, which gives 2 | 2,3 | 2-x | 20 | B | a | b and the
  // accented letter last. A language-aware collation in the database would order these
  // differently.
  std::sort(sorted.begin(), sorted.end());
  for (Cursor c = db->query("SELECT CategoryID FROM News ORDER BY CategoryID"); !c.eof(); c.next())
    found.push_back(c.field(0).text());
  EXPECT_EQ(found, sorted);

  const std::string like = "SELECT count(*) FROM News WHERE Title " +
                           std::string(db->dialect().like()) + " ? ESCAPE '\\'";
  EXPECT_EQ(db->query(like, {like_containing("LAN B")}).field(0).integer(), 2);  // "b" and "B"
  // The titles hold the capital accented letter and the pattern its small form. Those differ
  // outside ASCII, so nothing matches.
  EXPECT_EQ(db->query(like, {like_containing("\xc3\xa9lan")}).field(0).integer(), 0);
  EXPECT_EQ(db->query(like, {like_containing("2,")}).field(0).integer(), 1);
}

TEST_P(DatabaseTest, DatePartsAndPositionsReadAsNumbers) {
  db->execute("INSERT INTO News (CategoryID, InputDate, NewsRate) VALUES ('1', ?, '13')",
              {"2005-03-01 09:30:05"});
  // Neither a date nor a rate: the parts must come back as null and the position as 0, without the
  // query failing.
  db->execute("INSERT INTO News (CategoryID, InputDate, NewsRate) VALUES ('2', 'soon', '')");
  const Dialect& d = db->dialect();
  std::string parts;
  for (DatePart p : {DatePart::kYear, DatePart::kMonth, DatePart::kDay, DatePart::kHour,
                     DatePart::kMinute, DatePart::kSecond})
    parts += (parts.empty() ? "" : ", ") + d.date_part(p, "InputDate");
  // In '13' the 3 stands at position 2, so the comparison holds and integer() gives 1, even though
  // PostgreSQL's result is a boolean.
  Cursor dated = db->query("SELECT " + parts + ", " + d.position("NewsRate", "'3'") +
                           " > 0 AS Three FROM News ORDER BY CategoryID");
  std::vector<std::int64_t> got;
  for (int i = 0; i < 7; ++i) got.push_back(dated.field(i).integer());
  EXPECT_EQ(got, (std::vector<std::int64_t>{2005, 3, 1, 9, 30, 5, 1}));
  dated.next();
  EXPECT_TRUE(dated.field(0).is_null());  // no date
  EXPECT_EQ(dated.field("Three").integer(), 0);
}

TEST_P(DatabaseTest, ATextThatIsNoNumberMatchesNoNumber) {
  db->execute("INSERT INTO Category (CategoryID, CategoryPath) VALUES (3, 'a')");
  const char* sql = "SELECT count(*) FROM Category WHERE CategoryID = ?";
  EXPECT_EQ(db->query(sql, {"3"}).field(0).integer(), 1);
  EXPECT_EQ(db->query(sql, {3}).field(0).integer(), 1);
  // PostgreSQL raises an error when such text is converted to an integer; here it must simply
  // match no row. "3,17" must not be cut to 3, which would find the category stored above.
  for (const char* bad : {"abc", "", "3,17"})
    EXPECT_EQ(db->query(sql, {bad}).field(0).integer(), 0) << bad;
}

}  // namespace
}  // namespace orvo::store
