// The queries of the engine find their rows through an index or a key: run
// the main actions on a site of a few thousand articles, record every
// statement they issue, and ask SQLite for the plan of each. A plan that reads
// `News` or `Review` from end to end, or sorts all the articles of a category
// to keep a few, fails; it would cost more with every article the site gains.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>

#include "app/instance.h"
#include "base/failure.h"
#include "base/text.h"
#include "engine/dispatch.h"
#include "store/articles.h"
#include "store/counts.h"
#include "store/database.h"
#include "store/newsroom_list.h"
#include "store/review_pages_queries.h"
#include "store/reviews.h"
#include "store/search.h"
#include "store/site_language.h"
#include "support/site_fixture.h"
#include "template/list_query.h"

namespace orvo::testing {
namespace {

using store::Params;
using store::Value;

constexpr int kArticles = 3000;

struct Statement {
  std::string sql;
  Params params;
  std::string action;  // the first action that issued it
};

// One line of a plan, as EXPLAIN QUERY PLAN gives it.
struct PlanLine {
  int id = 0, parent = 0;
  std::string detail;
};

std::vector<PlanLine> plan_of(store::Database& db, const Statement& s) {
  std::vector<PlanLine> lines;
  for (store::Cursor c = db.query("EXPLAIN QUERY PLAN " + s.sql, s.params); !c.eof(); c.next())
    lines.push_back({static_cast<int>(c.field(0).integer()), static_cast<int>(c.field(1).integer()),
                     c.field(3).text()});
  return lines;
}

// The large table a plan line reads, if any.
std::optional<std::string_view> large_table(std::string_view detail) {
  for (std::string_view t : {"News", "Review"})
    for (std::string_view verb : {"SCAN ", "SEARCH "}) {
      if (!detail.starts_with(verb)) continue;
      const std::string_view rest = detail.substr(verb.size());
      if (rest.starts_with(t) && (rest.size() == t.size() || rest[t.size()] == ' ')) return t;
    }
  return std::nullopt;
}

// Whether the key of an index search picks a bounded number of rows: one
// row, one category sub-page, one stored file name, one special topic, one
// period between two dates, one article's reviews. A category, or all dates
// after one, grows with the site.
bool narrow_key(std::string_view table, std::string_view detail) {
  const size_t open = detail.find(" (");
  if (open == std::string_view::npos) return false;
  std::string_view key = detail.substr(open + 2);
  key = key.substr(0, key.find(')'));
  if (table == "News" && key.find("InputDate>?") != std::string_view::npos &&
      key.find("InputDate<?") != std::string_view::npos)
    return true;
  for (const std::string& term : text::split(key, ' ')) {
    if (!term.ends_with("=?") || term.find_first_of("<>") != std::string::npos) continue;
    const std::string column = term.substr(0, term.size() - 2);
    if (column == "rowid") return true;
    if (table == "News" &&
        (column == "PageNo" || column == "FileName" || column == "SpecialtyNewsID"))
      return true;
    if (table == "Review" && column == "NewsID") return true;
  }
  return false;
}

// The arms of a merged UNION ALL ("LEFT", "RIGHT") are scopes of their own:
// each hands its rows over in order, one may sort its few.
bool opens_scope(std::string_view detail) {
  return detail.find("SUBQUERY") != std::string_view::npos || detail.starts_with("CO-ROUTINE") ||
         detail == "LEFT" || detail == "RIGHT" || detail.starts_with("MATERIALIZE") ||
         detail.starts_with("COMPOUND") || detail.starts_with("UNION") ||
         detail.starts_with("RECURSIVE STEP") || detail.starts_with("SETUP");
}

// The line that opens the SELECT a line belongs to; 0 for the statement's own.
int scope_of(const std::map<int, PlanLine>& lines, const PlanLine& line) {
  int at = line.parent;
  while (at != 0 && lines.count(at) && !opens_scope(lines.at(at).detail)) at = lines.at(at).parent;
  return at;
}

// What is wrong with a plan, "" when nothing. A key that picks a few rows is
// the goal. An index that hands the rows over in the order asked for, under a
// LIMIT, stops after a few (the lists assume that most rows pass their other
// conditions). Anything else grows with the table: a scan without an index,
// the rowid order walked for a max(NewsID) ("SEARCH News" without "USING"),
// a sort of all that a wide key found (a category, a topic), an aggregate over
// them, or a category's rows walked for the few of one sub-page.
std::string fault_of(const std::vector<PlanLine>& plan, const std::string& sql) {
  std::map<int, PlanLine> lines;
  for (const PlanLine& l : plan) lines[l.id] = l;
  const auto sorted = [&](int scope) {
    for (const PlanLine& l : plan)
      if (l.detail.starts_with("USE TEMP B-TREE FOR ORDER BY") && scope_of(lines, l) == scope)
        return true;
    return false;
  };
  const bool limited = sql.find(" LIMIT ") != std::string::npos;
  bool page_in_key = false, by_category = false;
  for (const PlanLine& l : plan) {
    const std::optional<std::string_view> table = large_table(l.detail);
    if (!table) continue;
    if (l.detail.find(" USING ") == std::string::npos) return l.detail;
    page_in_key = page_in_key || l.detail.find("PageNo=?") != std::string::npos;
    if (narrow_key(*table, l.detail)) continue;
    by_category = by_category || l.detail.find("CategoryID=?") != std::string::npos;
    if (!limited || sorted(scope_of(lines, l))) return l.detail;
  }
  if (by_category && !page_in_key && sql.find("PageNo = ?") != std::string::npos)
    return "the sub-page number is not part of the key";
  return "";
}

// Statements that read rows; BEGIN, COMMIT and INSERT have no plan to check.
bool planned(std::string_view sql) {
  for (std::string_view verb : {"SELECT", "WITH", "UPDATE", "DELETE"})
    if (text::iequals(sql.substr(0, verb.size()), verb)) return true;
  return false;
}

// The demo site grown to a few thousand articles in the two sports
// categories and the news category, with reviews and a special topic.
class QueryPlanTest : public ::testing::Test {
 protected:
  QueryPlanTest() : paths(dir.path() / "site") {
    app::create_instance(paths.root, {.admin_password = "admin password", .demo = true});
    store::Database db = store::Database::open(paths.db);
    db.transaction([&] {
      const char* chains[] = {"1", "2", "2,3"};
      int on_chain[3] = {0, 0, 0};
      for (int i = 0; i < kArticles; ++i) {
        char date[32], file[16], folder[16];
        std::snprintf(date, sizeof date, "2025-%02d-%02d %02d:%02d:%02d", 1 + i / 280 % 12,
                      1 + i / 10 % 28, i % 24, i % 60, i / 24 % 60);
        std::snprintf(file, sizeof file, "%02d%02d%02d", i % 24, i % 60, i / 24 % 60);
        std::snprintf(folder, sizeof folder, "2025%02d%02d", 1 + i / 280 % 12, 1 + i / 10 % 28);
        const int c = i % 3;
        const std::string id =
            db.query(
                  "INSERT INTO News (CategoryID, Title, Content, Keyword, InputDate, FileName, "
                  "DatePath, "
                  "PageNo, Click, Auditing, NewsRate, InputUser, SpecialtyNewsID, PicPath) "
                  "VALUES (?, ?, ?, 'sport', ?, ?, ?, ?, ?, ?, '123', 'admin', ?, ?) RETURNING "
                  "NewsID",
                  {chains[c], "Article " + std::to_string(i),
                   "<p>" + std::string(3000, 'x') + "</p>", date, file, folder,
                   on_chain[c]++ / 10 + 1, i * 7 % 1000, i % 50 ? -1 : 0, i % 7 == 0 ? 1 : 0,
                   i % 5 ? Value() : Value("/p.jpg")})
                .field(0)
                .text();
        if (i % 4 == 0)
          db.execute(
              "INSERT INTO Review (NewsID, PageNo, ReviewName, ReviewContent, IP, InputDate) "
              "VALUES (?, 1, 'r', 'c', '127.0.0.1', ?)",
              {id, date});
      }
    });
    credential =
        db.query("SELECT UserPassword FROM UserManage WHERE UserName = 'admin'").field(0).text();
  }

  // Runs one action as the administrator and records what it issued.
  void run(const std::string& action, host::FieldList form) {
    RequestRun r(paths.page_folder, paths.site_root, form, {},
                 {{"UserName", "admin"}, {"UserPassword", credential}}, clock);
    front::Context ctx(r.objects());
    ctx.database = store::Database::open(paths.db);
    ctx.db().observe([&](std::string_view sql, const Params& params) {
      const std::string text(sql);
      if (seen.insert(text).second) statements.push_back({text, params, action});
    });
    ctx.language = "en";
    ctx.user_name = "admin";
    ctx.password = credential;
    ctx.permissions = app::kAllPermissions;
    ctx.user_class = "Admin";
    try {
      engine::dispatch(ctx, r.request.value("result"));
    } catch (const EndOfRequest&) {
    }
    EXPECT_EQ(r.log.entries(), std::vector<std::string>{}) << action;
  }

  // Records what `db` issues from here on as statements of `action`.
  void watch(store::Database& db, const std::string& action) {
    db.observe([this, action](std::string_view sql, const Params& params) {
      const std::string text(sql);
      if (seen.insert(text).second) statements.push_back({text, params, action});
    });
  }

  std::string newest(const std::string& chain, int offset = 0) {
    store::Database db = store::Database::open(paths.db);
    return db
        .query("SELECT NewsID FROM News WHERE CategoryID = ? ORDER BY NewsID DESC LIMIT 1 OFFSET ?",
               {chain, offset})
        .field(0)
        .text();
  }

  // Checks every recorded statement; returns the faulty ones with their plans.
  std::string faults() {
    store::Database db = store::Database::open(paths.db);
    std::string out;
    for (const Statement& s : statements) {
      if (!planned(s.sql)) continue;
      const std::vector<PlanLine> plan = plan_of(db, s);
      if (const std::string fault = fault_of(plan, s.sql); !fault.empty()) {
        out += s.action + ": " + fault + "\n  " + s.sql + "\n";
        for (const PlanLine& l : plan) out += "    " + l.detail + "\n";
      }
    }
    return out;
  }

  TempDir dir;
  app::InstancePaths paths;
  std::string credential;
  FixedClock clock{LocalTime{2026, 12, 20, 10, 0, 0}};
  std::vector<Statement> statements;
  std::set<std::string> seen;
};

host::FieldList article_form(const std::string& result) {
  return {{"result", result},
          {"CategoryID", "2,3"},
          {"CategoryName", "Football"},
          {"Title", "A new one"},
          {"Keyword", "sport"},
          {"Author", "Ann"},
          {"Auditing", "1"},
          {"SpecialtyNewsID", "1"},
          {"OldSpecialtyNewsID", "1"},
          {"Content", "<p>" + std::string(4000, 'z') + "</p>"}};
}

TEST_F(QueryPlanTest, TheQueriesOfTheMainActionsUseAnIndexOrAKey) {
  run("ADD", article_form("ADD"));
  host::FieldList modify = article_form("Modify");
  const std::string id = newest("2,3", 5);
  {
    store::Database db = store::Database::open(paths.db);
    store::Cursor row = db.query("SELECT FileName, DatePath FROM News WHERE NewsID = ?", {id});
    modify.insert(
        modify.end(),
        {{"NewsID", id}, {"FileName", row.field(0).text()}, {"DatePath", row.field(1).text()}});
  }
  run("Modify", modify);
  run("upcategory", {{"result", "upcategory"}, {"CategoryID", "2,3"}});
  run("upindex", {{"result", "upindex"}, {"CategoryID", "2,3"}});
  run("upparent", {{"result", "upparent"}, {"CategoryID", "2,3"}});
  run("del", {{"result", "exe"},
              {"exe", "del"},
              {"CategoryID", "2,3"},
              {"DelID", newest("2,3")},
              {"DelID", newest("2,3", 1)}});
  run("move", {{"result", "exe"},
               {"exe", "move"},
               {"CategoryID", "2,3"},
               {"NewCategory", "1"},
               {"DelID", newest("2,3")},
               {"DelID", newest("2,3", 1)}});
  run("auditing",
      {{"result", "exe"}, {"exe", "deauditing"}, {"CategoryID", "2,3"}, {"DelID", newest("2,3")}});
  run("topic rewrite",
      {{"result", "Specialty"}, {"action", "rewrite"}, {"SpecialtyID", "1"}, {"DelID", "1"}});
  EXPECT_GT(statements.size(), 20u);
  EXPECT_EQ(faults(), "");
}

// What the public scripts read and write: the review form, the counters,
// the search page's template and the site's language.
TEST_F(QueryPlanTest, TheQueriesOfThePublicScriptsUseAnIndexOrAKey) {
  store::Database db = store::Database::open(paths.db);
  const long long id = std::stoll(newest("2,3", 3));
  watch(db, "review");
  EXPECT_TRUE(store::approved_article(db, id).has_value());
  store::review_settings(db);
  EXPECT_EQ(store::reviews_from_address(db, "127.0.0.1", "2025-01-01 00:00:00", 5), 5);
  store::shown_reviews(db, id);
  db.transaction([&] {
    store::insert_review(db, {.news_id = id,
                              .page = 1,
                              .name = "r",
                              .content = "c",
                              .address = "127.0.0.2",
                              .input_date = "2026-12-20 10:00:00",
                              .approved = true});
  });
  watch(db, "counters");
  store::clicks_once_a_minute(db);
  db.transaction([&] { EXPECT_TRUE(store::add_click(db, id)); });
  EXPECT_TRUE(store::approved_clicks(db, id).has_value());
  EXPECT_TRUE(store::review_count(db, id).has_value());
  watch(db, "search");
  store::search_templet(db);
  store::site_language(db);
  EXPECT_GT(statements.size(), 8u);
  EXPECT_EQ(faults(), "");
}

// Every kind of list a loop block can ask for, on every kind of page.
TEST_F(QueryPlanTest, EveryListQueryUsesAnIndexOrAKey) {
  RequestRun r(paths.page_folder, paths.site_root, {}, {}, {}, clock);
  front::Context ctx(r.objects());
  ctx.database = store::Database::open(paths.db);
  const char* kinds[] = {"",        "hotnews",         "pic",    "depict|cindex",  "aunews",
                         "udlNews", "udlNews|hotnews", "ztnews", "ztnews|hotnews", "index|udlNews"};
  struct Page {
    const char* name;
    long page;
    const char *block, *override_chain, *current_chain;
  };
  const Page pages[] = {
      {"site index", -1, "", "", ""},         {"site index, block", -1, "3", "", ""},
      {"category index", 0, "", "", "2,3"},   {"category index, block", 0, "2", "", "2,3"},
      {"sub-page", 2, "", "", "2,3"},         {"sub-page, block", 2, "2", "", "2"},
      {"regenerated index", 0, "", "2", "2"}, {"regenerated sub-page", 3, "", "2", "2"},
  };
  const char* dates[] = {"", "2025-03-01|2025-04-01"};
  const char* keywords[] = {"", "x"};
  for (const char* kind : kinds)
    for (const Page& p : pages)
      for (const char* date : dates)
        for (const char* keyword : keywords) {
          tmpl::ListSpec spec;
          spec.kinds = kind;
          spec.block_category = p.block;
          spec.page = p.page;
          spec.topic = "1";
          spec.own_topic = true;
          spec.dates = date;
          spec.override_chain = p.override_chain;
          spec.current_chain = p.current_chain;
          spec.keywords = keyword;
          spec.limit = 10;
          const tmpl::ListQuery q = tmpl::build_list_query(ctx.desk(), spec);
          const std::string action =
              std::string(p.name) + " [" + kind + "] " + date + " " + keyword;
          if (seen.insert(q.sql).second) statements.push_back({q.sql, q.params, action});
        }
  EXPECT_EQ(faults(), "");
}

// The list of every category sorted by `sort`, newest or last first, on its third page.
void newsroom_page(store::Database& db, store::newsroom_list::Column sort) {
  store::newsroom_list::Query q;
  q.sort = sort;
  store::newsroom_list::page(db, q, 51, 100);
}

// The named statements of the store that list articles or reviews, or find
// one article, each issued once on the grown site. Left out, as their plans
// grow with the table: the look-ups of an article by file name and title
// (newest_id_by_name, newest_id_by_title), which the pages fall back on only
// when the request does not name the article's row, and the regeneration
// run's count of a category's articles in a period, which walks the category.
TEST_F(QueryPlanTest, TheStoresListAndLookUpStatementsUseAnIndexOrAKey) {
  store::Database db = store::Database::open(paths.db);
  std::string action;
  db.observe([&](std::string_view sql, const Params& params) {
    const std::string text(sql);
    if (seen.insert(text).second) statements.push_back({text, params, action});
  });
  const std::string id = newest("2,3", 3);
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"place", [&] { store::articles::place(db, id); }},
      {"stored", [&] { store::articles::stored(db, id); }},
      {"job", [&] { store::articles::job(db, id); }},
      {"name held", [&] { store::articles::name_held(db, "2,3", "20250101", "010101"); }},
      {"last page", [&] { store::articles::last_page(db, "2,3"); }},
      {"count on page", [&] { store::articles::count_on_page(db, "2,3", 4); }},
      {"site feed", [&] { store::articles::newest_listed(db, 20); }},
      {"category feed", [&] { store::articles::newest_listed_in(db, "2", 20); }},
      {"sitemap", [&] { store::articles::newest_listed_places(db, 50000); }},
      {"related", [&] { store::articles::related(db, {"sport"}, 10); }},
      {"shown reviews", [&] { store::review_pages_queries::shown_count(db, id); }},
      {"review page", [&] { store::review_pages_queries::page_reviews(db, 1, id); }},
      {"list of every category by title",
       [&] { newsroom_page(db, store::newsroom_list::Column::kTitle); }},
      {"list of every category by category",
       [&] { newsroom_page(db, store::newsroom_list::Column::kCategory); }},
      {"list of every category by state",
       [&] { newsroom_page(db, store::newsroom_list::Column::kState); }},
      {"list of every category by author",
       [&] { newsroom_page(db, store::newsroom_list::Column::kAuthor); }},
      {"list of every category by date",
       [&] { newsroom_page(db, store::newsroom_list::Column::kDate); }},
      {"list of every category by last changer",
       [&] { newsroom_page(db, store::newsroom_list::Column::kChangedBy); }},
  };
  for (const auto& [name, call] : calls) {
    action = name;
    call();
  }
  EXPECT_EQ(statements.size(), calls.size());
  EXPECT_EQ(faults(), "");
}

// The rules on plans as SQLite 3.40 writes them: the plans of the old list,
// page-number and article-id queries fail, those of their replacements pass.
TEST(QueryPlanRules, WhatGrowsWithTheTableFails) {
  const struct {
    std::vector<PlanLine> plan;
    const char* sql;
    bool fails;
  } cases[] = {
      {{{2, 0, "SCAN News"}}, "SELECT NewsID FROM News WHERE Title = ? LIMIT 1", true},
      {{{2, 0, "SEARCH News"}}, "SELECT max(NewsID) FROM News WHERE FileName = ?", true},
      {{{2, 0, "SEARCH News USING INTEGER PRIMARY KEY (rowid=?)"}}, "SELECT ...", false},
      {{{2, 0, "SCAN News USING INDEX News_Listed_Click"}}, "SELECT ... LIMIT ?", false},
      {{{2, 0, "SCAN News USING INDEX News_Listed_Click"}}, "SELECT count(*) ...", true},
      {{{2, 0, "SEARCH News USING COVERING INDEX News_Category_Page (CategoryID=?)"}},
       "SELECT max(PageNo) FROM News WHERE CategoryID = ?",
       true},
      {{{2, 0, "SEARCH News USING COVERING INDEX News_Category_Page (CategoryID=?)"}},
       "SELECT PageNo FROM News WHERE CategoryID = ? ORDER BY PageNo DESC LIMIT 1",
       false},
      {{{2, 0, "MULTI-INDEX OR"},
        {3, 2, "INDEX 1"},
        {6, 3, "SEARCH News USING INDEX News_Category_Page (CategoryID=?)"},
        {8, 2, "INDEX 2"},
        {11, 8, "SEARCH News USING INDEX News_Category_Page (CategoryID>? AND CategoryID<?)"},
        {20, 0, "USE TEMP B-TREE FOR ORDER BY"}},
       "SELECT ... ORDER BY InputDate DESC, NewsID DESC LIMIT ?",
       true},
      {{{30, 0, "SCAN chains"},
        {32, 0, "SEARCH News USING INTEGER PRIMARY KEY (rowid=?)"},
        {35, 0, "CORRELATED LIST SUBQUERY 7"},
        {40, 35, "SEARCH News USING INDEX News_Listed_Category (CategoryID=?)"},
        {60, 0, "USE TEMP B-TREE FOR ORDER BY"}},
       "WITH ... ORDER BY InputDate DESC, NewsID DESC LIMIT ?) ORDER BY ... LIMIT ?",
       false},
      {{{2, 0, "SEARCH News USING INDEX News_Listed_Category (CategoryID=?)"}},
       "SELECT ... WHERE CategoryID = ? AND PageNo = ? ORDER BY InputDate DESC LIMIT ?",
       true},
      {{{2, 0, "SEARCH News USING INDEX News_Listed_Page (CategoryID=? AND PageNo=?)"}},
       "SELECT ... WHERE CategoryID = ? AND PageNo = ? ORDER BY InputDate DESC LIMIT ?",
       false},
      {{{2, 0, "SEARCH News USING INDEX News_Specialty (SpecialtyNewsID=?)"},
        {9, 0, "USE TEMP B-TREE FOR ORDER BY"}},
       "SELECT ... LIMIT ?",
       false},
      {{{2, 0, "SEARCH Review USING INDEX Review_News_Page (NewsID=?)"}},
       "SELECT 1 FROM Review WHERE NewsID = ?",
       false},
      {{{2, 0, "SCAN Config"}}, "SELECT WordSize FROM Config LIMIT 1", false},
      // The list of every category: the arms of a merged union, each in order.
      {{{1, 0, "MERGE (UNION ALL)"},
        {3, 1, "LEFT"},
        {4, 3, "SCAN News USING INDEX News_Title"},
        {8, 1, "RIGHT"},
        {9, 8, "SCAN NewsDrafts"},
        {12, 8, "USE TEMP B-TREE FOR ORDER BY"}},
       "SELECT ... UNION ALL SELECT ... ORDER BY Title, ItemID LIMIT ? OFFSET ?",
       false},
      {{{1, 0, "MERGE (UNION ALL)"},
        {3, 1, "LEFT"},
        {4, 3, "SCAN News USING INDEX News_InputDate"},
        {6, 3, "USE TEMP B-TREE FOR ORDER BY"},
        {8, 1, "RIGHT"},
        {9, 8, "SCAN NewsDrafts"}},
       "SELECT ... UNION ALL SELECT ... ORDER BY Title, ItemID LIMIT ? OFFSET ?",
       true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(!fault_of(c.plan, c.sql).empty(), c.fails) << c.plan.front().detail << " | " << c.sql;
}

}  // namespace
}  // namespace orvo::testing
