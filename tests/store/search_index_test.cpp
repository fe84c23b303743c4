// The search index on a real database of either engine: brought to an older
// database by the schema step, kept in step by the triggers whoever writes
// (also a client without anything of the server's); on PostgreSQL the same plain text as on SQLite,
// and trigram indexes that serve the search.
#include "store/search_index.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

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

// Titles come in the order the search ranks them, from the first twenty hits, so a comparison with
// a list checks the ranking as well as the matches.
std::vector<std::string> found(Database& db, const std::vector<std::string>& terms) {
  std::vector<std::string> titles;
  for (const SearchHit& hit : search_articles(db, terms, 0, 20).hits) titles.push_back(hit.title);
  return titles;
}

using Titles = std::vector<std::string>;

class SearchIndexTest : public orvo::testing::FreshSchemaTest {
 protected:
  std::int64_t add(const std::string& chain, const std::string& title, const std::string& content,
                   const std::string& date = "2026-01-01 00:00:00") {
    // FileName is taken from the counter, so articles of the same title and date still differ in
    // it.
    return db
        ->query(
            "INSERT INTO News (CategoryID, Title, Content, Auditing, InputDate, FileName) "
            "VALUES (?, ?, ?, -1, ?, ?) RETURNING NewsID",
            {chain, title, content, date, std::to_string(++added)})
        .field(0)
        .integer();
  }
  std::vector<std::string> found(const std::vector<std::string>& terms) {
    // The qualified name is needed: inside the class the plain name finds this member, which hides
    // the free function and takes no database.
    return store::found(*db, terms);
  }

  // Starts again at 0 for each test, because GoogleTest builds a new fixture object for every one.
  int added = 0;
};

INSTANTIATE_TEST_SUITE_P(Engines, SearchIndexTest,
                         ::testing::Values(EngineKind::kSqlite, EngineKind::kPostgres),
                         orvo::testing::EngineName());

TEST_P(SearchIndexTest, AnOlderDatabaseGainsTheIndexOfItsArticlesAndTheNewColumns) {
  // As a database of the version before the index: no table, no triggers, no new columns.
  db->execute_script(
      std::string(pg() ? "DROP TABLE NewsSearch; DROP FUNCTION orvo_news_search() CASCADE; "
                         "DROP FUNCTION plain_text(text); "
                       : "DROP TABLE NewsSearch; DROP TABLE NewsSearchPending; DROP TRIGGER "
                         "NewsSearch_Insert; "
                         "DROP TRIGGER NewsSearch_Delete; DROP TRIGGER NewsSearch_Update; ") +
      "ALTER TABLE Config DROP COLUMN ClickOnce; ALTER TABLE Config DROP COLUMN ReviewAudit; "
      "ALTER TABLE Config DROP COLUMN IframeHosts; ALTER TABLE Review DROP COLUMN Auditing;");
  // Written while the column Auditing is absent, so the -1 read further down can only come from
  // what the schema step gives to existing rows. The Config row below does the same for the three
  // settings.
  db->execute("INSERT INTO Review (NewsID, ReviewContent) VALUES ('1', 'before approval')");
  db->execute("INSERT INTO Config (Language) VALUES ('en')");
  // No trigger exists at this point, so nothing notes this article. It can be found later only
  // because the schema step itself indexes what News already holds.
  add("1", "Stored before", "<p>old <i>heron</i></p>");
  create_schema(*db);
  EXPECT_EQ(found({"heron"}), Titles{"Stored before"});
  const Cursor config = db->query("SELECT ClickOnce, ReviewAudit, IframeHosts FROM Config");
  EXPECT_EQ(config.field(0).integer(), 0);
  EXPECT_EQ(config.field(1).integer(), 0);
  EXPECT_EQ(config.field(2).text(), "");
  EXPECT_EQ(db->query("SELECT Auditing FROM Review").field(0).integer(), -1)
      << "reviews from before the setting count as approved";
  if (pg()) {
    // Counts the indexes on the table whose first column uses the trigram operator class, so an
    // index of another kind on the same column would not be counted.
    EXPECT_EQ(db->query("SELECT count(*) FROM pg_index i JOIN pg_opclass o ON o.oid = "
                        "i.indclass[0] WHERE i.indrelid = 'newssearch'::regclass AND o.opcname = "
                        "'gin_trgm_ops'")
                  .field(0)
                  .integer(),
              3)
        << "title, keywords and text each have a trigram index";
  }
  create_schema(*db);
  EXPECT_EQ(found({"heron"}).size(), 1u) << "a second run indexes nothing twice";
  add("1", "Stored after", "<p>heron</p>");
  EXPECT_EQ(found({"heron"}).size(), 2u) << "the triggers are back";
}

TEST_P(SearchIndexTest, EveryWriteThroughSqlReachesTheIndex) {
  const std::int64_t id = add("1", "Pelican", "<p>on the <b>pier</b></p>");
  // One term stands in the title and the other in the text, so a match may be put together from
  // several columns of one article.
  EXPECT_EQ(found({"pelican", "pier"}), Titles{"Pelican"});
  struct Change {
    const char* sql;
    Titles gone, now;  // found by the first term no more; found by the second
  };
  // The changes build on each other on one row. The first gives the title Albatross, which is why
  // the later ones expect that title whatever term they look for. The last touches no indexed
  // column and must leave the entry as it was.
  const Change changes[] = {
      {"UPDATE News SET Title = 'Albatross' WHERE NewsID = ?", {"pelican"}, {"albatross"}},
      {"UPDATE News SET Content = '<p>over the <i>dunes</i></p>' WHERE NewsID = ?",
       {"pier"},
       {"dunes"}},
      {"UPDATE News SET Keyword = 'seabird' WHERE NewsID = ?", {}, {"seabird"}},
      {"UPDATE News SET Click = Click + 1, PageNo = 2 WHERE NewsID = ?", {}, {"albatross"}},
  };
  for (const Change& c : changes) {
    db->execute(c.sql, {id});
    for (const std::string& term : c.gone) EXPECT_TRUE(found({term}).empty()) << c.sql;
    for (const std::string& term : c.now) EXPECT_EQ(found({term}), Titles{"Albatross"}) << c.sql;
  }
  // Four updates still leave one entry. An update that added the new text without removing the old
  // would leave more.
  EXPECT_EQ(db->query("SELECT count(*) FROM NewsSearch").field(0).integer(), 1);
  db->execute("DELETE FROM News WHERE NewsID = ?", {id});
  EXPECT_TRUE(found({"albatross"}).empty());
  EXPECT_EQ(db->query("SELECT count(*) FROM NewsSearch").field(0).integer(), 0);
}

// As another program writes the database: on SQLite a connection of the
// library alone, without anything the server adds to its own; on PostgreSQL
// a connection of its own.
void plain_write(const TestDatabase& place, const std::string& sql) {
  if (place.engine() == EngineKind::kPostgres) {
    // The connection is a temporary and is closed at the end of this statement, before the caller
    // goes on to search.
    Database::open(place.address()).execute_script(sql);
    return;
  }
  sqlite3* raw = nullptr;
  // Without the create flag a wrong path fails here instead of making a new, empty database. The
  // ASSERT macros return from the function, which is why it has to be void; they end this helper
  // only, and the calling test runs on.
  ASSERT_EQ(sqlite3_open_v2(place.address().c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, &error);
  // The text is copied before sqlite3_free releases it, and the check of the result waits until
  // the connection is closed, so a failing statement does not leave it open.
  const std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(raw);
  ASSERT_EQ(rc, SQLITE_OK) << message << " in " << sql;
}

TEST_P(SearchIndexTest, AnyClientWritesNewsAndTheSearchFollows) {
  const std::int64_t egret = add("1", "Egret", "<p>on the <b>pier</b></p>");
  const std::int64_t heron = add("1", "Heron", "<p>in the reeds</p>");
  add("1", "Crane", "<p>over the field</p>");
  const std::string egret_id = std::to_string(egret), heron_id = std::to_string(heron);
  // One batch with an update, a delete, an insert and a write of an unindexed column. Of three
  // articles one goes and one comes, so the index must hold three again.
  plain_write(*place,
              "UPDATE News SET Title = 'Little egret', Content = '<p>by the <i>dunes</i></p>' "
              "WHERE NewsID = " +
                  egret_id + "; DELETE FROM News WHERE NewsID = " + heron_id +
                  "; INSERT INTO News (CategoryID, Title, Content, Auditing, InputDate, FileName) "
                  "VALUES ('1', 'Stork', '<p>on a <b>chimney</b></p>', -1, '2026-01-02 00:00:00', "
                  "'s'); UPDATE News SET Click = Click + 1 WHERE Title = 'Crane'");
  EXPECT_EQ(found({"dunes"}), Titles{"Little egret"});
  EXPECT_TRUE(found({"pier"}).empty()) << "the old text is gone";
  EXPECT_TRUE(found({"heron"}).empty()) << "the deleted article is gone";
  EXPECT_TRUE(found({"reeds"}).empty());
  EXPECT_EQ(found({"chimney"}), Titles{"Stork"});
  EXPECT_TRUE(found({"<b>"}).empty()) << "the text is indexed without its markup";
  EXPECT_EQ(found({"field"}), Titles{"Crane"});
  EXPECT_EQ(db->query("SELECT count(*) FROM NewsSearch").field(0).integer(), 3);
  if (!pg()) {
    // Since the raw write only searches and a count have run on this connection, so the notes that
    // write left must have been taken in by then.
    EXPECT_TRUE(db->query("SELECT 1 FROM NewsSearchPending").eof()) << "every note was indexed";
  }
  // The server's own writes go the same way.
  db->execute("UPDATE News SET Content = '<p>in the <i>marsh</i></p>' WHERE NewsID = ?", {egret});
  EXPECT_EQ(found({"marsh"}), Titles{"Little egret"});
  EXPECT_TRUE(found({"dunes"}).empty());
}

TEST_P(SearchIndexTest, TheSchemaStepReplacesTriggersThatNeededTheServersFunction) {
  // The SQLite triggers below call plain_text, which a connection has only if the program
  // registers it there. A bare connection would fail on its first insert with them in place.
  if (pg()) GTEST_SKIP() << "PostgreSQL's function lives in the database itself";
  // The triggers as an earlier version made them.
  db->execute_script(
      "DROP TRIGGER NewsSearch_Insert; DROP TRIGGER NewsSearch_Delete; DROP TRIGGER "
      "NewsSearch_Update; DROP TABLE NewsSearchPending; "
      "CREATE TRIGGER NewsSearch_Insert AFTER INSERT ON News BEGIN INSERT INTO NewsSearch "
      "(rowid, Title, Keyword, Body) VALUES (new.NewsID, new.Title, new.Keyword, "
      "plain_text(new.Content)); END; "
      "CREATE TRIGGER NewsSearch_Delete AFTER DELETE ON News BEGIN DELETE FROM NewsSearch WHERE "
      "rowid = old.NewsID; END; "
      "CREATE TRIGGER NewsSearch_Update AFTER UPDATE OF NewsID, Title, Keyword, Content ON News "
      "BEGIN DELETE FROM NewsSearch WHERE rowid = old.NewsID; INSERT INTO NewsSearch (rowid, "
      "Title, Keyword, Body) VALUES (new.NewsID, new.Title, new.Keyword, "
      "plain_text(new.Content)); END;");
  // No article has this id, so an index built anew from News would lose the row. That it survives
  // shows that the step changes the triggers and leaves the entries alone.
  db->execute(
      "INSERT INTO NewsSearch (rowid, Title, Keyword, Body) VALUES (1000, 'Kept', '', 'x')");
  create_schema(*db);
  plain_write(*place,
              "INSERT INTO News (CategoryID, Title, Content, Auditing, InputDate, FileName) "
              "VALUES ('1', 'Ibis', '<p>x</p>', -1, '2026-01-02 00:00:00', 'i')");
  EXPECT_EQ(found({"ibis"}), Titles{"Ibis"});
  EXPECT_EQ(db->query("SELECT count(*) FROM NewsSearch WHERE Title = 'Kept'").field(0).integer(), 1)
      << "what the old triggers indexed is kept";
}

TEST_P(SearchIndexTest, NothingNotedNothingWritten) {
  add("1", "Egret", "<p>x</p>");
  // This search comes first so that the note left by the insert is used up. If it were still
  // waiting, the sync below would have reason to write the row again.
  EXPECT_EQ(found({"egret"}), Titles{"Egret"});
  // A row written past the triggers stays as it is: a sync with nothing
  // noted rewrites no row of the index.
  db->execute("UPDATE NewsSearch SET Body = 'untouched'");
  sync_search_index(*db);
  EXPECT_EQ(db->query("SELECT Body FROM NewsSearch").field(0).text(), "untouched");
}

TEST_P(SearchIndexTest, ShortAndLongWordsTogether) {
  // The word go has two characters, fewer than a trigram, and must still narrow the result
  // together with a longer word. It matches both titles, and cold then leaves only the first. An
  // empty list of terms finds nothing, not everything.
  add("1", "Go north", "<p>a cold wind</p>");
  add("1", "Go south", "<p>a warm wind</p>");
  EXPECT_EQ(found({"go", "cold"}), Titles{"Go north"});
  EXPECT_EQ(found({"go"}).size(), 2u);
  EXPECT_TRUE(found({}).empty());
}

TEST_P(SearchIndexTest, ATitleMatchComesBeforeAKeywordMatchBeforeATextMatchThenTheNewest) {
  // The dates work against the ranking. By date alone the order would be Newest text, Keyword,
  // Text only, New gannet, Old gannet, so the expected list comes out only if the place of the
  // match counts before the date.
  add("1", "Text only", "<p>the gannet dived</p>", "2026-03-01 00:00:00");
  const std::int64_t keyword = add("1", "Keyword", "<p>x</p>", "2026-04-01 00:00:00");
  db->execute("UPDATE News SET Keyword = 'gannet' WHERE NewsID = ?", {keyword});
  add("1", "Old gannet", "<p>x</p>", "2026-01-01 00:00:00");
  add("1", "New gannet", "<p>x</p>", "2026-02-01 00:00:00");
  add("1", "Newest text", "<p>a gannet</p>", "2026-05-01 00:00:00");
  EXPECT_EQ(found({"gannet"}),
            (Titles{"New gannet", "Old gannet", "Keyword", "Newest text", "Text only"}));
  // The numbers are an offset and a limit: skipping one hit and taking two gives the second and
  // third of the list above. The total still counts all five matches.
  const SearchResult page = search_articles(*db, {"gannet"}, 1, 2);
  EXPECT_EQ(page.total, 5);
  ASSERT_EQ(page.hits.size(), 2u);
  EXPECT_EQ(page.hits[0].title, "Old gannet");
  EXPECT_EQ(page.hits[1].title, "Keyword");
}

// The tests below are PostgreSQL's own.
class PgSearchIndexTest : public SearchIndexTest {
 protected:
  void SetUp() override {
    if (!pg()) GTEST_SKIP() << "PostgreSQL only";
    SearchIndexTest::SetUp();
  }
};
// A derived fixture needs its own instantiation. The tests written for the base class are not run
// again under this name.
INSTANTIATE_TEST_SUITE_P(Engines, PgSearchIndexTest, ::testing::Values(EngineKind::kPostgres),
                         orvo::testing::EngineName());

TEST_P(PgSearchIndexTest, ThePlainTextOfABodyIsTheSameAsOnSQLite) {
  for (const std::string html : {
           "<p>Hello <b>world</b></p>",
           "  lead\t\r\n blanks  and   runs\n",
           "one[qx:page]two[QX:PAGE]three",
           "a>b and c > d",
           "x<br/>y<p\nclass=\"z\">w</p>",
           "cut <i never closed",
           "<<nested>> <a<b>c",
           "&lt;b&gt; &amp;lt; &amp;amp; &quot;q&quot; &#39;s&#39; a&nbsp;&nbsp;b &copy; &#40;",
           "北京<span>天气</span>&nbsp;晴朗",
           "\xC2\xA0kept\xC2\xA0",
           "",
           "<p></p>",
       }) {
    // The C++ function gives the expected value, so the case list holds inputs only. A change to
    // either of the two functions must be made in the other as well, or the engines index
    // different text for the same article.
    EXPECT_EQ(db->query("SELECT plain_text(?)", {html}).field(0).text(), search_text(html)) << html;
  }
  // NULL stays NULL and does not become an empty text.
  EXPECT_TRUE(db->query("SELECT plain_text(NULL)").field(0).is_null());
}

// The plans of the statements of a search, made for any values (as the
// server may plan a statement it has run a few times) and with scans of the
// whole table or of its key priced out: with the table too small to matter,
// the plan shows whether an index can serve the query at all.
std::string plan_of(Database& db, const std::vector<std::string>& terms) {
  // The statements are gathered first and explained afterwards, because explaining runs statements
  // on the same connection, which the observer would record too. The text is copied out of the
  // view it is handed.
  std::vector<std::pair<std::string, size_t>> statements;  // with their number of values
  db.observe([&](std::string_view sql, const Params& params) {
    statements.emplace_back(std::string(sql), params.size());
  });
  search_articles(db, terms, 0, 20);
  db.observe({});
  // Switching a scan type off makes it very expensive but does not forbid it, so a statement that
  // no index can serve still gets a plan. Bitmap scans stay enabled, and they are what the test
  // looks for.
  db.execute_script(
      "SET plan_cache_mode = force_generic_plan; SET enable_seqscan = off; "
      "SET enable_indexscan = off");
  std::string plan;
  for (const auto& [sql, params] : statements) {
    // PREPARE wants numbered parameters such as $1, not question marks.
    db.execute_script("PREPARE probe AS " + numbered_placeholders(sql));
    // A plan for any values takes none.
    std::string values;
    // Two parameters give "NULL, NULL". The forced generic plan does not look at the values, and
    // EXPLAIN without ANALYZE does not run the statement.
    for (size_t i = 0; i < params; ++i) values += i ? ", NULL" : "NULL";
    for (Cursor c = db.query("EXPLAIN EXECUTE probe(" + values + ")"); !c.eof(); c.next())
      plan += c.field(0).text() + "\n";
    // The name has to be free again before the next round, since preparing a second statement
    // under it would fail.
    db.execute_script("DEALLOCATE probe");
  }
  // The settings belong to the session, and the caller goes on using this connection for its next
  // case.
  db.execute_script("RESET plan_cache_mode; RESET enable_seqscan; RESET enable_indexscan");
  return plan;
}

TEST_P(PgSearchIndexTest, TheTrigramIndexesServeTermsOfThreeCharactersOrMore) {
  add("1", "Heron", "<p>x</p>");
  struct Case {
    std::vector<std::string> terms;
    bool indexed;
  };
  // The second term is three characters long though nine bytes, so length counts in characters.
  // With he and heron together the longer term is enough for the indexes to be used; he alone
  // holds no full trigram.
  for (const Case& c : {Case{{"heron"}, true}, Case{{"天气晴"}, true}, Case{{"he", "heron"}, true},
                        Case{{"he"}, false}}) {
    const std::string plan = plan_of(*db, c.terms);
    // The expectation is all or nothing: a plan that used only one or two of the three indexes
    // would fail in either kind of case.
    for (const char* index : {"newssearch_title", "newssearch_keyword", "newssearch_body"})
      EXPECT_EQ(plan.find(std::string("Bitmap Index Scan on ") + index) != std::string::npos,
                c.indexed)
          << c.terms.front() << "\n"
          << plan;
  }
}

// The statements of one search, with their values.
std::vector<std::pair<std::string, Params>> statements_of(Database& db,
                                                          const std::vector<std::string>& terms) {
  std::vector<std::pair<std::string, Params>> statements;
  db.observe([&](std::string_view sql, const Params& params) {
    statements.emplace_back(std::string(sql), params);
  });
  search_articles(db, terms, 0, 20);
  db.observe({});
  return statements;
}

// The values of an EXECUTE, written out; they are the test's own.
std::string literals(const Params& params) {
  std::string out;
  for (const Value& v : params)
    out += (out.empty() ? "" : ", ") + (v.is_text() ? "'" + v.text() + "'" : v.text());
  return out;
}

// PostgreSQL settles on one plan for any values of a statement kept prepared
// once it has run five times and that plan looks no costlier than those it
// made for the values so far; after searches for a word that almost every
// article holds, such a plan may read the whole index table for a rare word
// too. The search is planned for its terms at every run instead: the server
// keeps none of its statements, and the rare word goes through the trigram
// indexes after any number of searches for the common one.
TEST_P(PgSearchIndexTest, ARareWordAfterManySearchesForACommonOneUsesTheIndexes) {
  db->execute(
      "INSERT INTO News (CategoryID, Title, Content, Auditing, InputDate, FileName) "
      "SELECT '1', 'Gannet ' || i, '<p>the gannet dived ' || repeat(md5(i::text) || ' ', 10) || "
      "'</p>', -1, '2026-01-01 00:00:00', 'g' || i FROM generate_series(1, 20000) AS i");
  add("1", "Heron", "<p>in the reeds</p>");
  // VACUUM also empties the trigram indexes' lists of new entries, which
  // would otherwise price them out.
  db->execute_script("VACUUM ANALYZE NewsSearch");
  db->execute_script("ANALYZE News");
  const auto common = statements_of(*db, {"gannet"});
  const auto rare = statements_of(*db, {"heron"});
  ASSERT_EQ(common.size(), 2u) << "the count and the page of hits";
  ASSERT_EQ(rare.size(), 2u);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(search_articles(*db, {"gannet"}, 0, 20).total, 20000);
  EXPECT_EQ(found({"heron"}), Titles{"Heron"});

  for (size_t s = 0; s < common.size(); ++s) {
    const std::string& sql = common[s].first;
    ASSERT_EQ(sql, rare[s].first);
    const std::string numbered = numbered_placeholders(sql);
    EXPECT_TRUE(
        db->query("SELECT 1 FROM pg_prepared_statements WHERE statement = ?", {numbered}).eof())
        << "the server keeps no plan of " << sql;
    std::string plan;
    for (Cursor c = db->query("EXPLAIN " + sql, rare[s].second, Planning::kEachRun); !c.eof();
         c.next())
      plan += c.field(0).text() + "\n";
    EXPECT_EQ(plan.find("Seq Scan on newssearch"), std::string::npos) << sql << "\n" << plan;
    EXPECT_NE(plan.find("Bitmap Index Scan on newssearch_body"), std::string::npos) << sql << "\n"
                                                                                    << plan;

    // Kept prepared and run as often, the same statement has settled on one
    // plan: the runs above are enough to get there.
    db->execute_script("PREPARE probe AS " + numbered);
    for (int i = 0; i < 12; ++i)
      db->execute_script("EXECUTE probe(" + literals(common[s].second) + ")");
    EXPECT_GT(db->query("SELECT generic_plans FROM pg_prepared_statements WHERE name = 'probe'")
                  .field(0)
                  .integer(),
              0)
        << sql;
    db->execute_script("DEALLOCATE probe");
  }
}

// A database whose owner has not made pg_trgm, reached by a user who may
// make tables in a schema of its own but no extension.
TEST_P(PgSearchIndexTest, WithoutTheExtensionTheSchemaStepSaysWhatToRun) {
  // Roles and databases are shared by the whole server, so the process id keeps test runs going on
  // at the same time apart.
  const std::string suffix = std::to_string(::getpid());
  const std::string role = "orvo_plain_" + suffix, base = "orvo_bare_" + suffix;
  Database admin = Database::open(orvo::testing::test_pg_server());
  // The database goes before the role, because a role that still owns something, here the schema,
  // cannot be dropped. What an aborted run with the same id left behind is cleared the same way.
  admin.execute_script("DROP DATABASE IF EXISTS " + base);
  admin.execute_script("DROP ROLE IF EXISTS " + role);
  admin.execute_script("CREATE ROLE " + role + " LOGIN");
  admin.execute_script("CREATE DATABASE " + base);
  const std::string server = orvo::testing::test_pg_server();
  // The server address may already carry options, so the next one is joined with an ampersand in
  // that case and with a question mark otherwise.
  const std::string at = server + (server.find('?') == std::string::npos ? "?" : "&");
  Database::open(at + "dbname=" + base).execute_script("CREATE SCHEMA site AUTHORIZATION " + role);
  std::string message;
  try {
    // Declared inside the try block so that the connection is closed when the block is left, by
    // the exception or without it. PostgreSQL refuses to drop a database that still has a
    // connection.
    Database user =
        Database::open(at + "dbname=" + base + "&user=" + role + "&options=-csearch_path%3Dsite");
    create_schema(user);
  } catch (const DbError& e) {
    // If the step does not throw, the message stays empty and both expectations at the end fail.
    message = e.what();
  }
  admin.execute_script("DROP DATABASE " + base);
  admin.execute_script("DROP ROLE " + role);
  EXPECT_NE(message.find("pg_trgm"), std::string::npos) << message;
  EXPECT_NE(message.find("CREATE EXTENSION pg_trgm WITH SCHEMA public;"), std::string::npos)
      << message;
}

}  // namespace
}  // namespace orvo::store
