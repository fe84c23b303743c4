#include "store/search_index.h"

#include "base/html_text.h"
#include "base/text.h"
#include "base/utf8.h"
#include "store/search_index_pg.h"

namespace orvo::store {

namespace {

// Title and keywords weigh more than the text when ranking.
constexpr const char* kRank = "bm25(NewsSearch, 10.0, 5.0, 1.0)";

// The triggers use nothing but SQLite itself, so that any client may write
// News (the sqlite3 shell, a backup or migration script): they only note the
// articles whose text changed, and `index_pending` writes their index rows
// with the text made here. A change that leaves the indexed columns as they
// were (a click, a page number) notes nothing.
constexpr const char* kIndexSchema = R"sql(
CREATE VIRTUAL TABLE IF NOT EXISTS NewsSearch USING fts5(Title, Keyword, Body, tokenize='trigram');
CREATE TABLE IF NOT EXISTS NewsSearchPending (NewsID INTEGER PRIMARY KEY);
CREATE TRIGGER IF NOT EXISTS NewsSearch_Insert AFTER INSERT ON News BEGIN
  INSERT OR IGNORE INTO NewsSearchPending (NewsID) VALUES (new.NewsID);
END;
CREATE TRIGGER IF NOT EXISTS NewsSearch_Delete AFTER DELETE ON News BEGIN
  INSERT OR IGNORE INTO NewsSearchPending (NewsID) VALUES (old.NewsID);
END;
CREATE TRIGGER IF NOT EXISTS NewsSearch_Update AFTER UPDATE OF NewsID, Title, Keyword, Content ON News
WHEN old.NewsID IS NOT new.NewsID OR old.Title IS NOT new.Title OR old.Keyword IS NOT new.Keyword
  OR old.Content IS NOT new.Content BEGIN
  INSERT OR IGNORE INTO NewsSearchPending (NewsID) VALUES (old.NewsID), (new.NewsID);
END;
)sql";

// Triggers of earlier versions called a function of the server's own, which
// other clients lack; they are replaced.
constexpr const char* kOldTriggers =
    "SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'NewsSearch\\_%' ESCAPE "
    "'\\' AND sql LIKE '%plain\\_text%' ESCAPE '\\'";
constexpr const char* kDropOldTriggers =
    "DROP TRIGGER IF EXISTS NewsSearch_Insert; DROP TRIGGER IF EXISTS NewsSearch_Delete; "
    "DROP TRIGGER IF EXISTS NewsSearch_Update;";

// PostgreSQL's index table, filled where it was just made; its `plain_text`
// is an SQL function of the database's own (store/search_index_pg.h).
constexpr const char* kPgFill =
    "INSERT INTO NewsSearch (rowid, Title, Keyword, Body) "
    "SELECT NewsID, Title, Keyword, plain_text(Content) FROM News";

// Noted articles indexed per statement round, so that a long backlog (a
// whole database's worth on upgrade) is never held in memory at once.
constexpr long kPendingBatch = 500;

// Writes the index rows of the noted articles (none for those gone) and
// clears the notes. Runs inside the caller's transaction.
void index_pending(Database& db, std::source_location where) {
  for (;;) {
    std::vector<std::int64_t> ids;
    for (Cursor c = db.query("SELECT NewsID FROM NewsSearchPending ORDER BY NewsID LIMIT ?",
                             {static_cast<std::int64_t>(kPendingBatch)}, where);
         !c.eof(); c.next(where))
      ids.push_back(c.field(0, where).integer());
    if (ids.empty()) return;
    struct Row {
      std::int64_t id;
      Value title, keyword;
      std::string body;
    };
    std::vector<Row> rows;
    for (const std::int64_t id : ids) {
      db.execute("DELETE FROM NewsSearch WHERE rowid = ?", {id}, where);
      Cursor news =
          db.query("SELECT Title, Keyword, Content FROM News WHERE NewsID = ?", {id}, where);
      if (news.eof()) continue;
      const Value content = news.field(2, where);
      rows.push_back({id, news.field(0, where), news.field(1, where),
                      content.is_null() ? std::string() : search_text(content.text())});
    }
    for (const Row& r : rows)
      db.execute("INSERT INTO NewsSearch (rowid, Title, Keyword, Body) VALUES (?, ?, ?, ?)",
                 {r.id, r.title, r.keyword, r.body}, where);
    db.execute("DELETE FROM NewsSearchPending WHERE NewsID BETWEEN ? AND ?",
               {ids.front(), ids.back()}, where);
  }
}

// A term as one FTS5 string: inside double quotes nothing is syntax, and a
// quote is written twice.
std::string quoted(const std::string& term) {
  return "\"" + text::replace_all(term, "\"", "\"\"") + "\"";
}

// The WHERE clause over NewsSearch joined to News, and the ORDER BY terms
// that come before the date; each with its values.
struct Condition {
  std::string sql;
  Params params;
  std::string rank;
  Params rank_params;
};

Condition sqlite_condition(const std::vector<std::string>& terms) {
  Condition c{" WHERE News.Auditing <> 0", {}, "", {}};
  std::string match;
  for (const std::string& term : terms) {
    if (utf8::length(term) >= kShortestIndexedTerm) {
      match += (match.empty() ? "" : " ") + quoted(term);
      continue;
    }
    // "+" keeps the column out of the index, which would find no short term.
    c.sql +=
        " AND (+NewsSearch.Title LIKE ? ESCAPE '\\' OR +NewsSearch.Keyword LIKE ? ESCAPE '\\' "
        "OR +NewsSearch.Body LIKE ? ESCAPE '\\')";
    const std::string pattern = like_containing(term);
    c.params.insert(c.params.end(), {pattern, pattern, pattern});
  }
  if (!match.empty()) {
    c.sql += " AND NewsSearch MATCH ?";
    c.params.emplace_back(match);
    c.rank = std::string(kRank) + ", ";
  }
  return c;
}

// Each term is contained in a column (ILIKE, which the trigram indexes
// serve); the rank adds 10 for each term in the title, 5 in the keywords,
// 1 in the text.
Condition pg_condition(const std::vector<std::string>& terms) {
  Condition c{" WHERE News.Auditing <> 0", {}, "", {}};
  for (const std::string& term : terms) {
    // A short term has no trigram for the index to look up; "|| ''" keeps a
    // plan made for any term from scanning the whole index for it.
    const char* tail = utf8::length(term) >= kShortestIndexedTerm ? "" : " || ''";
    std::string any;
    for (const char* column : {"Title", "Keyword", "Body"})
      any += std::string(any.empty() ? "" : " OR ") + "(NewsSearch." + column + tail +
             ") ILIKE ? ESCAPE '\\'";
    c.sql += " AND (" + any + ")";
    c.rank +=
        "CASE WHEN NewsSearch.Title ILIKE ? ESCAPE '\\' THEN 10 ELSE 0 END + "
        "CASE WHEN NewsSearch.Keyword ILIKE ? ESCAPE '\\' THEN 5 ELSE 0 END + "
        "CASE WHEN NewsSearch.Body ILIKE ? ESCAPE '\\' THEN 1 ELSE 0 END + ";
    const std::string pattern = like_containing(term);
    for (Params* params : {&c.params, &c.rank_params})
      params->insert(params->end(), {pattern, pattern, pattern});
  }
  c.rank = "(" + c.rank + "0) DESC, ";
  return c;
}

}  // namespace

void create_search_index(Database& db, std::source_location where) {
  const bool sqlite = db.dialect().kind() == EngineKind::kSqlite;
  const bool existed =
      !db.query(sqlite ? "SELECT 1 FROM sqlite_master WHERE name = 'NewsSearch'"
                       : "SELECT 1 FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n "
                         "ON n.oid = c.relnamespace WHERE n.nspname = current_schema() AND "
                         "c.relname = 'newssearch'",
                {}, where)
           .eof();
  if (!sqlite) {
    create_pg_search_index(db, where);
    // A table made just now starts empty; one that existed is kept in step by
    // its triggers.
    if (!existed) db.execute(kPgFill, {}, where);
    return;
  }
  if (!db.query(kOldTriggers, {}, where).eof()) db.execute_script(kDropOldTriggers, where);
  db.execute_script(kIndexSchema, where);
  if (!existed)
    db.execute("INSERT OR IGNORE INTO NewsSearchPending SELECT NewsID FROM News", {}, where);
  index_pending(db, where);
}

std::string search_text(std::string_view html) {
  // Page markers split an article into pages; they are not its text.
  return text::text_of_html(text::replace_all(html, "[qx:page]", " "));
}

void sync_search_index(Database& db, std::source_location where) {
  // On PostgreSQL the triggers write the index themselves.
  if (db.dialect().kind() != EngineKind::kSqlite) return;
  // Looked at first so that a search with nothing noted takes no write lock;
  // two that both find notes each index what is left under the lock.
  if (db.query("SELECT 1 FROM NewsSearchPending LIMIT 1", {}, where).eof()) return;
  db.transaction([&] { index_pending(db, where); }, where);
}

SearchResult search_articles(Database& db, const std::vector<std::string>& terms, long offset,
                             long count, std::source_location where) {
  SearchResult result;
  if (terms.empty()) return result;
  sync_search_index(db, where);
  const Condition c =
      db.dialect().kind() == EngineKind::kSqlite ? sqlite_condition(terms) : pg_condition(terms);
  const std::string from = " FROM NewsSearch JOIN News ON News.NewsID = NewsSearch.rowid";
  // Planned for the terms at each run: a plan kept from searches for a word
  // that most articles hold would read the whole index for a rare one.
  const Planning planning = Planning::kEachRun;
  result.total =
      static_cast<long>(db.query("SELECT count(*)" + from + c.sql, c.params, planning, where)
                            .field(0, where)
                            .integer());
  Params params = c.params;
  params.insert(params.end(), c.rank_params.begin(), c.rank_params.end());
  params.insert(params.end(), {Value(static_cast<std::int64_t>(count)),
                               Value(static_cast<std::int64_t>(offset))});
  for (Cursor row = db.query(
           "SELECT News.NewsID, News.Title, News.CategoryID, News.InputDate, News.FileName, "
           "News.DatePath, NewsSearch.Body" +
               from + c.sql + " ORDER BY " + c.rank +
               "News.InputDate DESC, News.NewsID DESC LIMIT ? OFFSET ?",
           params, planning, where);
       !row.eof(); row.next(where)) {
    result.hits.push_back({row.field(0, where).integer(), row.field(1, where).text(),
                           row.field(2, where).text(), row.field(3, where).text(),
                           row.field(4, where).text(), row.field(5, where).text(),
                           row.field(6, where).text()});
  }
  return result;
}

namespace {

std::vector<std::int64_t> ids_of(Database& db, const std::string& sql, std::source_location where) {
  std::vector<std::int64_t> ids;
  for (Cursor c = db.query(sql, {}, where); !c.eof(); c.next(where))
    ids.push_back(c.field(0, where).integer());
  return ids;
}

}  // namespace

SearchDrift search_index_drift(Database& db, std::source_location where) {
  const bool sqlite = db.dialect().kind() == EngineKind::kSqlite;
  // Noted articles are indexed before the next search: they are in step already.
  const std::string not_noted_news =
      sqlite ? " AND News.NewsID NOT IN (SELECT NewsID FROM NewsSearchPending)" : "";
  const std::string not_noted_row =
      sqlite ? " AND NewsSearch.rowid NOT IN (SELECT NewsID FROM NewsSearchPending)" : "";
  SearchDrift drift;
  drift.missing = ids_of(db,
                         "SELECT News.NewsID FROM News WHERE News.NewsID NOT IN "
                         "(SELECT rowid FROM NewsSearch)" +
                             not_noted_news + " ORDER BY News.NewsID",
                         where);
  drift.extra = ids_of(db,
                       "SELECT NewsSearch.rowid FROM NewsSearch WHERE NewsSearch.rowid NOT IN "
                       "(SELECT NewsID FROM News)" +
                           not_noted_row + " ORDER BY NewsSearch.rowid",
                       where);
  drift.stale = ids_of(db,
                       "SELECT News.NewsID FROM News JOIN NewsSearch ON NewsSearch.rowid = "
                       "News.NewsID WHERE (NewsSearch.Title IS DISTINCT FROM News.Title OR "
                       "NewsSearch.Keyword IS DISTINCT FROM News.Keyword)" +
                           not_noted_news + " ORDER BY News.NewsID",
                       where);
  return drift;
}

void reindex_articles(Database& db, const std::vector<std::int64_t>& ids,
                      std::source_location where) {
  if (ids.empty()) return;
  if (db.dialect().kind() == EngineKind::kSqlite) {
    db.transaction(
        [&] {
          for (const std::int64_t id : ids)
            db.execute("INSERT OR IGNORE INTO NewsSearchPending (NewsID) VALUES (?)", {id}, where);
          index_pending(db, where);
        },
        where);
    return;
  }
  // The trigger's own statements, for rows that it missed or that were changed behind it.
  db.transaction(
      [&] {
        for (const std::int64_t id : ids) {
          db.execute("DELETE FROM NewsSearch WHERE rowid = ?", {id}, where);
          db.execute(std::string(kPgFill) + " WHERE NewsID = ?", {id}, where);
        }
      },
      where);
}

}  // namespace orvo::store
