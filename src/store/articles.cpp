/*
 * Runs the SQL on News: a function hands one statement to the caller's Database and passes back
 * its cursor, its changed-row count or a writable result. The feed lists share kFeedColumns and
 * kFeedOrder, the reads by period share period_condition and with_period, and the administration
 * list shares condition_of with its count. Placeholders bind by position, so wherever SQL text is
 * put together from parts, the parameters must be added in the same order as the parts.
 */
#include "store/articles.h"

#include "store/like_pattern.h"

namespace orvo::store::articles {

namespace {

// Stops after the table name and a space, so that newest_listed and newest_listed_in can each
// append their own WHERE and then kFeedOrder.
constexpr const char* kFeedColumns =
    "SELECT NewsID, Title, CategoryID, InputDate, FileName, DatePath, Content FROM News ";
// NewsID settles the order of articles with the same InputDate, so the limit cuts at a definite
// row. Its placeholder ends the statement, so the limit must be the last parameter.
constexpr const char* kFeedOrder = " ORDER BY InputDate DESC, NewsID DESC LIMIT ?";

// The order of a turn's articles, named so that a run shared between servers
// and a run on one go the same way on either engine; it is the order of the
// category's page index, so no sort is needed.
constexpr const char* kWalkOrder = " ORDER BY PageNo, NewsID";

// Begins with AND, so it can only follow a condition already in the WHERE. Its two placeholders
// are filled by with_period, which must be given the same period; without one, this adds no text
// and with_period no values.
std::string period_condition(const std::optional<Period>& period) {
  return period ? " AND InputDate >= ? AND InputDate <= ?" : "";
}

// Appends the first date, then the last, after the parameters already there. For chain "2,3" the
// result is "2,3", first, last, matching CategoryID = ?, InputDate >= ?, InputDate <= ?.
Params with_period(Params params, const std::optional<Period>& period) {
  if (period) {
    params.emplace_back(period->first);
    params.emplace_back(period->last);
  }
  return params;
}

}  // namespace

Cursor place(Database& db, const Value& id, Where where) {
  return db.query(
      "SELECT CategoryID, DatePath, FileName, RowVersion FROM News WHERE NewsID = ? LIMIT 1", {id},
      where);
}

Cursor shown_as(Database& db, const Value& id, Where where) {
  return db.query(
      "SELECT CategoryID, PageNo, Auditing, Title, Keyword, SpecialtyNewsID FROM News WHERE "
      "NewsID = ? LIMIT 1",
      {id}, where);
}

Cursor file_place(Database& db, const Value& id, Where where) {
  return db.query("SELECT FileName, DatePath, CategoryID FROM News WHERE NewsID = ? LIMIT 1", {id},
                  where);
}

Cursor owner_place(Database& db, const Value& id, Where where) {
  return db.query(
      "SELECT InputUser, CategoryID, DatePath, FileName FROM News WHERE NewsID = ? LIMIT 1", {id},
      where);
}

Cursor selected(Database& db, const Value& id, Where where) {
  return db.query(
      "SELECT FileName, DatePath, CategoryID, PageNo, SpecialtyNewsID, InputUser FROM News "
      "WHERE NewsID = ? LIMIT 1",
      {id}, where);
}

Cursor stored(Database& db, const Value& id, Where where) {
  return db.query(
      "SELECT Title, sTitle, Keyword, Source, Author, Editer, InputDate, FileName, DatePath, "
      "RowVersion, PicPath, ChangedAt, Content FROM News WHERE NewsID = ? LIMIT 1",
      {id}, where);
}

Cursor job(Database& db, const Value& id, Where where) {
  // kJobColumns is a plain character pointer, so the text has to start as a std::string for + to
  // join the parts.
  return db.query(std::string("SELECT ") + kJobColumns + " FROM News WHERE NewsID = ?", {id},
                  where);
}

// Takes no lock, so the version may be out of date by the time the caller writes. A change that
// depends on it reads it through locked_row_version instead.
Cursor row_version(Database& db, const Value& id, Where where) {
  return db.query("SELECT RowVersion FROM News WHERE NewsID = ?", {id}, where);
}

Cursor locked_row_version(Database& db, const Value& id, Where where) {
  // SQLite's write transaction holds the whole file already.
  const bool pg = db.dialect().kind() == EngineKind::kPostgres;
  // FOR UPDATE makes another transaction that wants to lock or change this row wait until the
  // present one ends, so the version read is still the current one when the change is written.
  // Outside a transaction PostgreSQL drops the lock as soon as the statement is done.
  return db.query(pg ? "SELECT RowVersion FROM News WHERE NewsID = ? FOR UPDATE"
                     : "SELECT RowVersion FROM News WHERE NewsID = ?",
                  {id}, where);
}

// An aggregate without GROUP BY gives one row even when nothing matches, so a miss is a NULL
// NewsID, not an empty cursor. newest_id_by_title gives no row on a miss and takes its two names
// in the opposite order; both are Values, so a swap would compile.
Cursor newest_id_by_name(Database& db, const Value& file_name, const Value& title, Where where) {
  return db.query("SELECT max(NewsID) AS NewsID FROM News WHERE FileName = ? AND Title = ?",
                  {file_name, title}, where);
}

Cursor newest_id_by_title(Database& db, const Value& title, const Value& file_name, Where where) {
  return db.query(
      "SELECT NewsID FROM News WHERE Title = ? AND FileName = ? ORDER BY NewsID "
      "DESC LIMIT 1",
      {title, file_name}, where);
}

// A name is taken only within one chain and one DatePath; the same file name under another date
// path does not count. The query reserves nothing for the caller.
Cursor name_held(Database& db, const Value& chain, const Value& date_path, const Value& file_name,
                 Where where) {
  return db.query(
      "SELECT 1 FROM News WHERE CategoryID = ? AND DatePath = ? AND FileName = ? LIMIT 1",
      {chain, date_path, file_name}, where);
}

// A chain without articles gives no row at all, where max(PageNo) would give one holding NULL, so
// the caller tests for the end before reading.
Cursor last_page(Database& db, const Value& chain, Where where) {
  return db.query("SELECT PageNo FROM News WHERE CategoryID = ? ORDER BY PageNo DESC LIMIT 1",
                  {chain}, where);
}

// Auditing is not tested, so articles still waiting for approval count towards the page too.
Cursor count_on_page(Database& db, const Value& chain, const Value& page, Where where) {
  return db.query("SELECT count(*) FROM News WHERE CategoryID = ? AND PageNo = ?", {chain, page},
                  where);
}

Cursor page_numbers(Database& db, const Value& chain, Where where) {
  return db.query("SELECT NewsID, PageNo FROM News WHERE CategoryID = ? ORDER BY NewsID", {chain},
                  where);
}

// NULL <> 0 is not true in SQL, so an article whose Auditing is NULL is left out just like one
// with 0.
Cursor newest_listed(Database& db, const Value& limit, Where where) {
  return db.query(std::string(kFeedColumns) + "WHERE Auditing <> 0" + kFeedOrder, {limit}, where);
}

// The added "," keeps sibling chains apart. For "2,3" the first 4 characters are compared with
// "2,3,": "2,3,7" matches, "2,31" does not. The length is counted in bytes but substr counts
// characters, which agree for chains of digits and commas.
Cursor newest_listed_in(Database& db, const std::string& chain, const Value& limit, Where where) {
  return db.query(std::string(kFeedColumns) +
                      "WHERE Auditing <> 0 AND (CategoryID = ? OR substr(CategoryID, 1, ?) = ?)" +
                      kFeedOrder,
                  {chain, static_cast<std::int64_t>(chain.size() + 1), chain + ",", limit}, where);
}

Cursor newest_listed_places(Database& db, const Value& limit, Where where) {
  return db.query(
      // Two articles of one second come in one order, as in the lists.
      "SELECT CategoryID, DatePath, FileName FROM News WHERE Auditing <> 0 ORDER BY "
      "InputDate DESC, NewsID DESC LIMIT ?",
      {limit}, where);
}

Cursor related(Database& db, const std::vector<std::string>& keywords, long limit, Where where) {
  std::string sql =
      "SELECT FileName, Title, DatePath, InputDate, CategoryID, sTitle, NewsID FROM News WHERE "
      "Auditing <> 0";
  Params params;
  const std::string like(db.dialect().like());
  // Each keyword adds one more AND, so an article must hold all of them, each in either column.
  // With no keywords the result is simply the newest approved articles.
  for (const std::string& k : keywords) {
    sql += " AND (Title " + like + " ? ESCAPE '\\' OR Keyword " + like + " ? ESCAPE '\\')";
    // Bound twice, once for Title and once for Keyword, because each placeholder takes a value of
    // its own.
    params.push_back(Value(like_containing(k)));
    params.push_back(Value(like_containing(k)));
  }
  // A long turns into digits only, so it can stand in the text unquoted. It should not be
  // negative: SQLite reads that as no limit, PostgreSQL refuses it.
  sql += " ORDER BY InputDate DESC, NewsID DESC LIMIT " + std::to_string(limit);
  return db.query(sql, params, where);
}

// Uses the same condition as ids_in and jobs_in, so the count equals the length of their walk
// while the rows stay unchanged. Only the exact chain is taken, without its sub-chains, and
// unapproved articles are included.
Cursor count_in(Database& db, const Value& chain, const std::optional<Period>& period,
                Where where) {
  return db.query("SELECT count(*) FROM News WHERE CategoryID = ?" + period_condition(period),
                  with_period({chain}, period), where);
}

Cursor ids_in(Database& db, const Value& chain, const std::optional<Period>& period, Where where) {
  return db.query(
      "SELECT NewsID FROM News WHERE CategoryID = ?" + period_condition(period) + kWalkOrder,
      with_period({chain}, period), where);
}

// Walks the same rows in the same order as ids_in but also reads each Content, so a large category
// makes a far heavier result.
Cursor jobs_in(Database& db, const Value& chain, const std::optional<Period>& period, Where where) {
  return db.query(std::string("SELECT ") + kJobColumns + " FROM News WHERE CategoryID = ?" +
                      period_condition(period) + kWalkOrder,
                  with_period({chain}, period), where);
}

WritableResult writable_new(Database& db, Where where) {
  return db.open_writable("News", "NewsID = 0", {}, "", where);
}

WritableResult writable(Database& db, const Value& id, Where where) {
  return db.open_writable("News", "NewsID = ?", {id}, "", where);
}

int set_page_number(Database& db, const Value& id, const Value& page, Where where) {
  return db.execute("UPDATE News SET PageNo = ? WHERE NewsID = ?", {page, id}, where);
}

int set_content(Database& db, const Value& id, const Value& content, Where where) {
  return db.execute("UPDATE News SET Content = ? WHERE NewsID = ?", {content, id}, where);
}

int set_auditing(Database& db, const Value& id, const Value& auditing, Where where) {
  return db.execute("UPDATE News SET Auditing = ? WHERE NewsID = ?", {auditing, id}, where);
}

// Sets the four columns in one statement, so no reader finds the article under its new chain with
// its old page or name. The ID comes first in the call but last among the parameters, where the
// WHERE needs it.
int refile(Database& db, const Value& id, const Value& page, const Value& chain,
           const Value& date_path, const Value& file_name, Where where) {
  return db.execute(
      "UPDATE News SET PageNo = ?, CategoryID = ?, DatePath = ?, FileName = ? WHERE NewsID = ?",
      {page, chain, date_path, file_name, id}, where);
}

int remove(Database& db, const Value& id, Where where) {
  return db.execute("DELETE FROM News WHERE NewsID = ?", {id}, where);
}

int mark_changed(Database& db, const Value& id, const Value& user, const Value& at, Where where) {
  return db.execute("UPDATE News SET ChangedBy = ?, ChangedAt = ? WHERE NewsID = ?", {user, at, id},
                    where);
}

namespace {

// The list filter's condition, for "... FROM News WHERE " + sql, with its
// parameters.
struct Condition {
  // A condition that is true for every row lets each added part begin with AND and keeps the
  // statement valid when the filter is empty.
  std::string sql = "1 = 1";
  Params params;

  // The part must hold as many placeholders as there are values in `more`. Text and values are
  // appended together, which keeps both in one order.
  void add(const std::string& part, Params more = {}) {
    sql += " AND " + part;
    for (Value& p : more) params.push_back(std::move(p));
  }
};

// count_filtered and filtered both build on this, so the total and the listed rows follow the same
// rules. A part left unset adds nothing; the default filter selects every article.
Condition condition_of(const ListFilter& f, const Dialect& dialect) {
  Condition where;
  const std::string like(dialect.like());
  // For "2,3" the range is "2,3," up to but not including "2,3-": "2,3,7" falls inside, while
  // "2,31" sorts after it because "1" follows "-". This counts on CategoryID being compared byte
  // by byte.
  if (!f.chain.empty()) {
    // Sub-category chains begin with the chain and a ","; they sort between
    // "c," and "c-" ("-" follows ","), a range an index can seek.
    if (f.with_subcategories)
      where.add("(CategoryID = ? OR (CategoryID >= ? AND CategoryID < ?))",
                {f.chain, f.chain + ",", f.chain + "-"});
    else
      where.add("CategoryID = ?", {f.chain});
  }
  if (f.state == ListFilter::State::kApproved) where.add("Auditing <> 0");
  // A NULL Auditing satisfies neither = 0 nor <> 0, so without the second test such an article
  // would appear under neither state.
  if (f.state == ListFilter::State::kPending) where.add("(Auditing = 0 OR Auditing IS NULL)");
  for (const std::string& word : f.words) {
    const std::string pattern = like_containing(word);
    where.add("(Title " + like + " ? ESCAPE '\\' OR Keyword " + like + " ? ESCAPE '\\')",
              {pattern, pattern});
  }
  if (!f.author.empty())
    where.add("Author " + like + " ? ESCAPE '\\'", {like_containing(f.author)});
  if (f.from) where.add("InputDate >= ?", {*f.from});
  if (f.to) where.add("InputDate <= ?", {*f.to});
  return where;
}

}  // namespace

Cursor whole_row(Database& db, const Value& id, Where where) {
  return db.query("SELECT * FROM News WHERE NewsID = ? LIMIT 1", {id}, where);
}

Cursor newest_id(Database& db, Where where) {
  return db.query("SELECT max(NewsID) FROM News", {}, where);
}

// Gives one row even without a match, then holding NULL. A NULL `after` would match nothing, since
// no comparison with NULL is true, so the NULL that newest_id gives for an empty table cannot be
// passed on as it is.
Cursor newest_id_since(Database& db, const Value& after, const Value& user, const Value& title,
                       Where where) {
  return db.query("SELECT max(NewsID) FROM News WHERE NewsID > ? AND InputUser = ? AND Title = ?",
                  {after, user, title}, where);
}

// Newest here means the highest NewsID, not the latest InputDate, and unapproved articles are
// included.
Cursor newest(Database& db, const Value& limit, Where where) {
  return db.query(
      "SELECT NewsID, CategoryID, Title, InputDate, Auditing FROM News ORDER BY NewsID DESC "
      "LIMIT ?",
      {limit}, where);
}

Cursor count_filtered(Database& db, const ListFilter& filter, Where where) {
  const Condition c = condition_of(filter, db.dialect());
  return db.query("SELECT count(*) FROM News WHERE " + c.sql, c.params, where);
}

Cursor filtered(Database& db, const ListFilter& filter, const Value& limit, const Value& offset,
                Where where) {
  Condition c = condition_of(filter, db.dialect());
  // The limit and offset placeholders end the statement, so these go after the filter's values, in
  // this order. For the third page of 20 rows they are 20 and 40.
  c.params.push_back(limit);
  c.params.push_back(offset);
  // The cast turns the article's number into text to compare it with Review.NewsID; PostgreSQL has
  // no = between text and an integer. Casting the News side leaves the Review column bare, so an
  // index on it stays usable. NewsID in the order keeps articles of one date from moving between
  // pages.
  return db.query(
      "SELECT NewsID, CategoryID, Title, InputDate, Author, Auditing, PageNo, Click, "
      "DatePath, FileName, (SELECT count(*) FROM Review WHERE Review.NewsID = "
      "CAST(News.NewsID AS TEXT)) AS Reviews FROM News WHERE " +
          c.sql + " ORDER BY InputDate DESC, NewsID DESC LIMIT ? OFFSET ?",
      c.params, where);
}

Cursor count_in_chain(Database& db, const Value& chain, Where where) {
  return db.query("SELECT COUNT(*) AS n FROM News WHERE CategoryID = ?", {chain}, where);
}

}  // namespace orvo::store::articles

namespace orvo::store::articles {

Cursor review_place(Database& db, const Value& id, Where where) {
  return db.query("SELECT CategoryID, FileName, DatePath, Title FROM News WHERE NewsID = ?", {id},
                  where);
}

Cursor title(Database& db, const Value& id, Where where) {
  return db.query("SELECT Title FROM News WHERE NewsID = ?", {id}, where);
}

}  // namespace orvo::store::articles
