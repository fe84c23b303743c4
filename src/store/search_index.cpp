#include "store/search_index.h"

#include "base/html_text.h"
#include "base/text.h"
#include "base/utf8.h"
#include "store/search_index_pg.h"

namespace orvo::store {

namespace {

// Title and keywords weigh more than the text when ranking.
constexpr const char* kRank = "bm25(NewsSearch, 10.0, 5.0, 1.0)";

constexpr const char* kIndexSchema = R"sql(
CREATE VIRTUAL TABLE IF NOT EXISTS NewsSearch USING fts5(Title, Keyword, Body, tokenize='trigram');
CREATE TRIGGER IF NOT EXISTS NewsSearch_Insert AFTER INSERT ON News BEGIN
  INSERT INTO NewsSearch (rowid, Title, Keyword, Body)
  VALUES (new.NewsID, new.Title, new.Keyword, plain_text(new.Content));
END;
CREATE TRIGGER IF NOT EXISTS NewsSearch_Delete AFTER DELETE ON News BEGIN
  DELETE FROM NewsSearch WHERE rowid = old.NewsID;
END;
-- Only the indexed columns: a click or a page number changes nothing here.
CREATE TRIGGER IF NOT EXISTS NewsSearch_Update AFTER UPDATE OF NewsID, Title, Keyword, Content ON News BEGIN
  DELETE FROM NewsSearch WHERE rowid = old.NewsID;
  INSERT INTO NewsSearch (rowid, Title, Keyword, Body)
  VALUES (new.NewsID, new.Title, new.Keyword, plain_text(new.Content));
END;
)sql";

// The index table holds the same columns on both engines (PostgreSQL's key
// is a column named rowid), and both have `plain_text`.
constexpr const char* kFill =
    "INSERT INTO NewsSearch (rowid, Title, Keyword, Body) "
    "SELECT NewsID, Title, Keyword, plain_text(Content) FROM News";

void plain_text_function(sqlite3_context* call, int, sqlite3_value** args) {
  if (sqlite3_value_type(args[0]) == SQLITE_NULL) return sqlite3_result_null(call);
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
  const std::string_view html(bytes ? bytes : "",
                              static_cast<size_t>(sqlite3_value_bytes(args[0])));
  // Page markers split an article into pages; they are not its text.
  const std::string plain = text::text_of_html(text::replace_all(html, "[qx:page]", " "));
  sqlite3_result_text(call, plain.data(), static_cast<int>(plain.size()), SQLITE_TRANSIENT);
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

void register_search_functions(sqlite3* db) {
  sqlite3_create_function(db, "plain_text", 1,
                          SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                          plain_text_function, nullptr, nullptr);
}

void create_search_index(Database& db, std::source_location where) {
  const bool sqlite = db.dialect().kind() == EngineKind::kSqlite;
  const bool existed =
      !db.query(sqlite ? "SELECT 1 FROM sqlite_master WHERE name = 'NewsSearch'"
                       : "SELECT 1 FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n "
                         "ON n.oid = c.relnamespace WHERE n.nspname = current_schema() AND "
                         "c.relname = 'newssearch'",
                {}, where)
           .eof();
  if (sqlite)
    db.execute_script(kIndexSchema, where);
  else
    create_pg_search_index(db, where);
  // A table made just now starts empty; one that existed is kept in step by
  // its triggers.
  if (!existed) db.execute(kFill, {}, where);
}

void rebuild_search_index(Database& db, const std::string& chain, std::source_location where) {
  const std::string fill = std::string(kFill) + " WHERE CategoryID = ?";
  db.transaction(
      [&] {
        if (db.dialect().kind() == EngineKind::kSqlite) {
          db.execute(
              "DELETE FROM NewsSearch WHERE rowid IN (SELECT NewsID FROM News WHERE CategoryID = "
              "?)",
              {chain}, where);
          db.execute(fill, {chain}, where);
          return;
        }
        // A trigram index grows slowly, a row at a time: only the rows that
        // differ from their articles are written again.
        db.execute(fill +
                       " ON CONFLICT (rowid) DO UPDATE SET Title = excluded.Title, Keyword = "
                       "excluded.Keyword, Body = excluded.Body WHERE (NewsSearch.Title, "
                       "NewsSearch.Keyword, NewsSearch.Body) IS DISTINCT FROM (excluded.Title, "
                       "excluded.Keyword, excluded.Body)",
                   {chain}, where);
      },
      where);
}

SearchResult search_articles(Database& db, const std::vector<std::string>& terms, long offset,
                             long count, std::source_location where) {
  SearchResult result;
  if (terms.empty()) return result;
  const Condition c =
      db.dialect().kind() == EngineKind::kSqlite ? sqlite_condition(terms) : pg_condition(terms);
  const std::string from = " FROM NewsSearch JOIN News ON News.NewsID = NewsSearch.rowid";
  result.total = static_cast<long>(
      db.query("SELECT count(*)" + from + c.sql, c.params, where).field(0, where).integer());
  Params params = c.params;
  params.insert(params.end(), c.rank_params.begin(), c.rank_params.end());
  params.insert(params.end(), {Value(static_cast<std::int64_t>(count)),
                               Value(static_cast<std::int64_t>(offset))});
  for (Cursor row = db.query(
           "SELECT News.NewsID, News.Title, News.CategoryID, News.InputDate, News.FileName, "
           "News.DatePath, NewsSearch.Body" +
               from + c.sql + " ORDER BY " + c.rank +
               "News.InputDate DESC, News.NewsID DESC LIMIT ? OFFSET ?",
           params, where);
       !row.eof(); row.next(where)) {
    result.hits.push_back({row.field(0, where).integer(), row.field(1, where).text(),
                           row.field(2, where).text(), row.field(3, where).text(),
                           row.field(4, where).text(), row.field(5, where).text(),
                           row.field(6, where).text()});
  }
  return result;
}

}  // namespace orvo::store
