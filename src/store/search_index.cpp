#include "store/search_index.h"

#include "base/html_text.h"
#include "base/text.h"
#include "base/utf8.h"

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

struct Condition {
  std::string sql;
  Params params;
  bool ranked = false;
};

Condition condition_of(const std::vector<std::string>& terms) {
  Condition c{" WHERE News.Auditing <> 0", {}, false};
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
    c.ranked = true;
  }
  return c;
}

}  // namespace

void register_search_functions(sqlite3* db) {
  sqlite3_create_function(db, "plain_text", 1,
                          SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                          plain_text_function, nullptr, nullptr);
}

namespace {

// PostgreSQL has no index table yet: the search reads the articles
// themselves, their bodies with the markup, without ranking.
bool indexed(const Database& db) {
  return db.dialect().kind() == EngineKind::kSqlite;
}

SearchResult search_unindexed(Database& db, const std::vector<std::string>& terms, long offset,
                              long count, std::source_location where) {
  std::string sql = " FROM News WHERE Auditing <> 0";
  Params params;
  const std::string like(db.dialect().like());
  for (const std::string& term : terms) {
    sql += " AND (Title " + like + " ? ESCAPE '\\' OR Keyword " + like +
           " ? ESCAPE '\\' OR Content " + like + " ? ESCAPE '\\')";
    const std::string pattern = like_containing(term);
    params.insert(params.end(), {pattern, pattern, pattern});
  }
  SearchResult result;
  result.total =
      static_cast<long>(db.query("SELECT count(*)" + sql, params, where).field(0, where).integer());
  params.insert(params.end(), {Value(static_cast<std::int64_t>(count)),
                               Value(static_cast<std::int64_t>(offset))});
  for (Cursor row = db.query("SELECT NewsID, Title, CategoryID, InputDate, FileName, DatePath, "
                             "Content" +
                                 sql + " ORDER BY InputDate DESC, NewsID DESC LIMIT ? OFFSET ?",
                             params, where);
       !row.eof(); row.next(where))
    result.hits.push_back(
        {row.field(0, where).integer(), row.field(1, where).text(), row.field(2, where).text(),
         row.field(3, where).text(), row.field(4, where).text(), row.field(5, where).text(),
         text::text_of_html(text::replace_all(row.field(6, where).text(), "[qx:page]", " "))});
  return result;
}

}  // namespace

void create_search_index(Database& db, std::source_location where) {
  if (!indexed(db)) return;
  const bool existed =
      !db.query("SELECT 1 FROM sqlite_master WHERE name = 'NewsSearch'", {}, where).eof();
  db.execute_script(kIndexSchema, where);
  if (!existed)
    db.execute(
        "INSERT INTO NewsSearch (rowid, Title, Keyword, Body) "
        "SELECT NewsID, Title, Keyword, plain_text(Content) FROM News",
        {}, where);
}

void rebuild_search_index(Database& db, const std::string& chain, std::source_location where) {
  if (!indexed(db)) return;
  db.transaction(
      [&] {
        db.execute(
            "DELETE FROM NewsSearch WHERE rowid IN (SELECT NewsID FROM News WHERE CategoryID = ?)",
            {chain}, where);
        db.execute(
            "INSERT INTO NewsSearch (rowid, Title, Keyword, Body) "
            "SELECT NewsID, Title, Keyword, plain_text(Content) FROM News WHERE CategoryID = ?",
            {chain}, where);
      },
      where);
}

SearchResult search_articles(Database& db, const std::vector<std::string>& terms, long offset,
                             long count, std::source_location where) {
  SearchResult result;
  if (terms.empty()) return result;
  if (!indexed(db)) return search_unindexed(db, terms, offset, count, where);
  const Condition c = condition_of(terms);
  const std::string from = " FROM NewsSearch JOIN News ON News.NewsID = NewsSearch.rowid";
  result.total = static_cast<long>(
      db.query("SELECT count(*)" + from + c.sql, c.params, where).field(0, where).integer());
  Params params = c.params;
  params.insert(params.end(), {Value(static_cast<std::int64_t>(count)),
                               Value(static_cast<std::int64_t>(offset))});
  const std::string order = std::string(" ORDER BY ") +
                            (c.ranked ? std::string(kRank) + ", " : "") +
                            "News.InputDate DESC, News.NewsID DESC LIMIT ? OFFSET ?";
  for (Cursor row = db.query(
           "SELECT News.NewsID, News.Title, News.CategoryID, News.InputDate, News.FileName, "
           "News.DatePath, NewsSearch.Body" +
               from + c.sql + order,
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
