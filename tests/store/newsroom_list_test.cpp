// The list of every category's articles and drafts, on both engines: one
// order for both kinds of row by each column, pages that join up to that
// order, the state filters, and plans that walk an index of News.
#include "store/newsroom_list.h"

#include <gtest/gtest.h>

#include "store/dialect.h"
#include "support/schema_fixture.h"

namespace orvo::store {
namespace {

using newsroom_list::Column;
using newsroom_list::Query;
using newsroom_list::Shown;
using Ids = std::vector<std::string>;

class NewsroomListTest : public orvo::testing::FreshSchemaTest {
 protected:
  // An article "n<NewsID>" or a draft "d<DraftID>" of the list.
  std::string article(const char* chain, const char* title, const char* date, const char* user,
                      const char* changed_by, bool approved, int page_no = 1) {
    return "n" +
           db->query(
                 "INSERT INTO News (CategoryID, Title, InputDate, InputUser, ChangedBy, "
                 "Auditing, PageNo, FileName) VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING NewsID",
                 {chain, title, date, user, changed_by, Value::yes_no(approved), page_no,
                  "f" + std::to_string(++files)})
               .field(0)
               .text();
  }
  // The author is stored as ChangedBy as well, so when sorting by the last change a draft is
  // placed by its author's name.
  std::string draft(const char* chain, const char* title, const char* changed_at,
                    const char* author, const char* state) {
    return "d" + db->query(
                       "INSERT INTO NewsDrafts (CategoryID, Title, ChangedAt, Author, "
                       "ChangedBy, State) VALUES (?, ?, ?, ?, ?, ?) RETURNING DraftID",
                       {chain, title, changed_at, author, author, state})
                     .field(0)
                     .text();
  }

  Ids listed(const Query& q, long limit = 100, long offset = 0) {
    Ids ids;
    for (Cursor c = newsroom_list::page(*db, q, limit, offset); !c.eof(); c.next()) {
      // A draft's ItemID is its DraftID negated, which keeps the two kinds of row from sharing an
      // id. Turning the sign back makes -3 into "d3", the form in which draft() returned it.
      const long long id = c.field("ItemID").integer();
      ids.push_back(c.field("IsDraft").integer() ? "d" + std::to_string(-id)
                                                 : "n" + std::to_string(id));
    }
    return ids;
  }
  int files = 0;
};

INSTANTIATE_TEST_SUITE_P(Engines, NewsroomListTest,
                         ::testing::Values(EngineKind::kSqlite, EngineKind::kPostgres),
                         orvo::testing::EngineName());

TEST_P(NewsroomListTest, ArticlesAndDraftsShareOneOrderByEveryColumn) {
  const std::string a = article("2", "Budget", "2024-01-02 10:00:00", "bo", "cy", true, 2);
  const std::string b = article("1", "Apples", "2024-01-03 10:00:00", "ann", "", false);
  const std::string c = article("2", "Zoo", "2024-01-01 10:00:00", "cy", "ann", true, 1);
  const std::string d = draft("1,3", "Carrots", "2024-01-04 10:00:00", "bo", "draft");
  const std::string e = draft("2", "Budget", "2023-12-31 10:00:00", "ann", "scheduled");
  const std::string f = draft("1", "Eel", "2024-01-05 10:00:00", "dee", "review");
  // This draft appears in none of the expected orders: once published, a draft is no longer
  // listed.
  draft("1", "Gone", "2024-01-06 10:00:00", "dee", "published");
  // By category, f comes before b in chain 1 although its date is later, so the date does not
  // decide there. In chain 2 the draft e comes first, then c on page 1, then a on page 2.
  const struct {
    Column sort;
    Ids ascending;
  } cases[] = {
      // Equal titles fall back on ItemID: a draft's is below every article's.
      {Column::kTitle, {b, e, a, d, f, c}},
      {Column::kCategory, {f, b, d, e, c, a}},
      // draft, in review, scheduled, published, withdrawn; then by date
      {Column::kState, {d, f, e, c, a, b}},
      {Column::kAuthor, {e, b, d, a, c, f}},
      {Column::kDate, {e, c, a, b, d, f}},
      {Column::kChangedBy, {b, e, c, d, a, f}},
  };
  for (const auto& k : cases) {
    Query q;
    q.sort = k.sort;
    q.descending = false;
    EXPECT_EQ(listed(q), k.ascending) << static_cast<int>(k.sort);
    // The descending order must be the exact mirror, ties included: the two Budget rows run e, a
    // upwards and a, e downwards. A tie-break that kept its direction would fail here.
    q.descending = true;
    EXPECT_EQ(listed(q), Ids(k.ascending.rbegin(), k.ascending.rend())) << static_cast<int>(k.sort);
  }
}

TEST_P(NewsroomListTest, PagesJoinUpToTheWholeOrderAndStatesNarrowIt) {
  Ids all;
  // Two titles and three dates over fourteen rows make many ties, and page borders fall inside
  // them. If the order left equal rows undecided, a row could show up on two pages or on none.
  for (int i = 0; i < 7; ++i) {
    const std::string date = "2024-01-0" + std::to_string(1 + i % 3) + " 10:00:00";
    article("1", ("t" + std::to_string(i % 2)).c_str(), date.c_str(), "ann", "", i % 3 != 0);
    draft("1", ("t" + std::to_string(i % 2)).c_str(), date.c_str(), "ann",
          i % 3 == 0   ? "draft"
          : i % 3 == 1 ? "review"
                       : "scheduled");
  }
  for (const Column sort : {Column::kTitle, Column::kDate, Column::kState, Column::kCategory}) {
    Query q;
    q.sort = sort;
    const Ids whole = listed(q);
    ASSERT_EQ(whole.size(), 14u);
    Ids joined;
    // The offsets 0, 4, 8 and 12 give pages of 4, 4, 4 and 2 rows, so a short last page is covered
    // too.
    for (long offset = 0; offset < 15; offset += 4)
      for (const std::string& id : listed(q, 4, offset)) joined.push_back(id);
    EXPECT_EQ(joined, whole) << static_cast<int>(sort);
  }
  // Of i = 0 to 6, three are divisible by 3 (0, 3, 6), two leave 1 and two leave 2. That makes 3
  // withdrawn articles and 4 published ones, and 3, 2 and 2 drafts in the three states.
  const struct {
    Shown shown;
    size_t rows;
    char kind;
  } states[] = {{Shown::kPublished, 4, 'n'},
                {Shown::kWithdrawn, 3, 'n'},
                {Shown::kDraft, 3, 'd'},
                {Shown::kReview, 2, 'd'},
                {Shown::kScheduled, 2, 'd'}};
  for (const auto& s : states) {
    Query q;
    q.shown = s.shown;
    const Ids ids = listed(q);
    EXPECT_EQ(ids.size(), s.rows) << static_cast<int>(s.shown);
    for (const std::string& id : ids) EXPECT_EQ(id[0], s.kind) << id;
  }
  Query words;
  // The stored titles have a small t, so the search must ignore case. Title t1 belongs to i = 1, 3
  // and 5, one article and one draft each, which makes 6.
  words.words = {"T1"};
  EXPECT_EQ(listed(words).size(), 6u);
}

// With many articles, each sort is served by an index of News in order, and
// the page stops early: no sort of every article.
TEST_P(NewsroomListTest, EverySortWalksAnIndexOfNews) {
  // 7919 has no factor in common with 20000, so the titles are all different and out of insertion
  // order: T7919, T15838, T3757 and so on. ANALYZE gives the planner the statistics on which it
  // weighs an index walk against a full sort.
  if (pg())
    db->execute_script(
        "INSERT INTO News (CategoryID, Title, InputDate, InputUser, ChangedBy, Auditing, PageNo, "
        "FileName) SELECT (i % 7)::text, 'T' || (i * 7919 % 20000), '2025-01-01 ' || i, 'u' || (i "
        "% 13), "
        "'c' || (i % 11), -1, i / 20, 'g' || i FROM generate_series(1, 20000) i; ANALYZE");
  else
    db->execute_script(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
        "INSERT INTO News (CategoryID, Title, InputDate, InputUser, ChangedBy, Auditing, PageNo, "
        "FileName) SELECT i % 7, 'T' || (i * 7919 % 20000), '2025-01-01 ' || i, 'u' || (i % 13), "
        "'c' || (i % 11), -1, i / 20, 'g' || i FROM n; ANALYZE");
  draft("1", "a draft", "2025-01-01 00:00:00", "ann", "review");
  for (const Column sort : {Column::kTitle, Column::kCategory, Column::kState, Column::kAuthor,
                            Column::kDate, Column::kChangedBy})
    for (const bool descending : {false, true}) {
      std::string sql;
      Params params;
      // Catches the statement that the list really runs, with its parameters, so that the plan
      // below is for that SQL and not for a copy kept in the test. The text is copied into a
      // string because a view need not outlive the call.
      db->observe([&](std::string_view s, const Params& p) {
        sql = s;
        params = p;
      });
      Query q;
      q.sort = sort;
      q.descending = descending;
      listed(q, 51, 100);
      // The observer must go before the EXPLAIN query, which would otherwise overwrite sql and
      // params while they are in use. It also refers to locals that end with this round of the
      // loop.
      db->observe({});
      std::string plan;
      // PostgreSQL returns its plan as a single text column, one line to a row; SQLite puts the
      // readable part in the fourth column, hence field 0 or 3.
      for (Cursor c = db->query(std::string(pg() ? "EXPLAIN " : "EXPLAIN QUERY PLAN ") + sql,
                                params, Planning::kEachRun);
           !c.eof(); c.next())
        plan += c.field(pg() ? 0 : 3).text() + "\n";
      const std::string what = std::to_string(static_cast<int>(sort)) + (descending ? " desc" : "");
      if (pg()) {
        // Merge Append joins inputs that are already in order, so the union as a whole needs no
        // sort.
        EXPECT_NE(plan.find("Merge Append"), std::string::npos) << what << "\n" << plan;
        // The space after the name matters: without it a scan of newsdrafts, which is allowed,
        // would match as well.
        EXPECT_EQ(plan.find("Seq Scan on news "), std::string::npos) << what << "\n" << plan;
      } else {
        EXPECT_NE(plan.find("MERGE (UNION ALL)"), std::string::npos) << what << "\n" << plan;
        // SQLite writes USING only when the scan goes through an index; a plain walk of the table
        // has no such word.
        EXPECT_NE(plan.find("SCAN News USING "), std::string::npos) << what << "\n" << plan;
        // The one sort is of the drafts.
        EXPECT_EQ(plan.find("TEMP B-TREE"), plan.rfind("TEMP B-TREE")) << what << "\n" << plan;
        // The first and last match being the same rules out a second sort, and its place after the
        // scan of NewsDrafts ties it to the drafts' branch.
        EXPECT_GT(plan.find("TEMP B-TREE"), plan.find("SCAN NewsDrafts")) << what << "\n" << plan;
      }
    }
}

}  // namespace
}  // namespace orvo::store
