#include "store/reviews.h"

namespace orvo::store {

// Review.NewsID is a text column (so PostgreSQL compares it with text only):
// the ids are given to it as text.

std::optional<ReviewedArticle> approved_article(Database& db, long long news_id) {
  Cursor row = db.query(
      "SELECT Title, CategoryID, DatePath, FileName FROM News WHERE NewsID = ? AND "
      "Auditing <> 0",
      {news_id});
  if (row.eof()) return std::nullopt;
  return ReviewedArticle{news_id, row.field(0).text(), row.field(1).text(), row.field(2).text(),
                         row.field(3).text()};
}

ReviewSettings review_settings(Database& db) {
  Cursor config = db.query("SELECT ReviewCount, ReviewAudit FROM Config LIMIT 1");
  if (config.eof()) return {};
  const long count = static_cast<long>(config.field("ReviewCount").integer());
  // A page size below one would put every review on a page of its own number 1.
  return {count < 1 ? 1 : count, config.field("ReviewAudit").truth()};
}

long reviews_from_address(Database& db, const std::string& address, const std::string& since,
                          long at_most) {
  return static_cast<long>(
      // PostgreSQL 15 wants a name for the subquery.
      db.query("SELECT count(*) FROM (SELECT 1 FROM Review WHERE IP = ? AND InputDate > ? "
               "LIMIT ?) AS recent",
               {address, since, static_cast<long long>(at_most)})
          .field(0)
          .integer());
}

long shown_reviews(Database& db, long long news_id) {
  return static_cast<long>(
      db.query("SELECT count(*) FROM Review WHERE NewsID = ? AND Auditing <> 0",
               {std::to_string(news_id)})
          .field(0)
          .integer());
}

void insert_review(Database& db, const NewReview& r) {
  db.execute(
      "INSERT INTO Review (NewsID, PageNo, ReviewName, ReviewContent, IP, InputDate, Auditing) "
      "VALUES (?, ?, ?, ?, ?, ?, ?)",
      {std::to_string(r.news_id), static_cast<long long>(r.page), r.name, r.content, r.address,
       r.input_date, Value::yes_no(r.approved)});
}

void drop_reviews_of(Database& db, const std::string& news_id) {
  // `Review.NewsID` is text: the id goes in as text.
  db.execute("DELETE FROM Review WHERE NewsID = ?", {news_id});
}

}  // namespace orvo::store

namespace orvo::store::reviews {

namespace {

// The condition of the shown reviews, none for the whole site; each query
// then uses its own index.
std::string shown_where(const Shown& shown) {
  std::string where;
  if (!shown.news_id.empty()) where = "r.NewsID = ?";
  if (shown.waiting) where += where.empty() ? "r.Auditing = 0" : " AND r.Auditing = 0";
  return where.empty() ? "" : "WHERE " + where;
}

Params with_shown(const Shown& shown, Params rest) {
  if (!shown.news_id.empty()) rest.insert(rest.begin(), shown.news_id);
  return rest;
}

}  // namespace

Cursor last_shown_page(Database& db, const Value& news_id, Where where) {
  return db.query("SELECT MAX(PageNo) FROM Review WHERE NewsID = ? AND Auditing <> 0", {news_id},
                  where);
}

Cursor shown_in_order(Database& db, const Value& news_id, Where where) {
  return db.query(
      "SELECT ReviewID, PageNo FROM Review WHERE NewsID = ? AND Auditing <> 0 ORDER BY "
      "InputDate, ReviewID",
      {news_id}, where);
}

int set_page(Database& db, const Value& page, const Value& review_id, Where where) {
  return db.execute("UPDATE Review SET PageNo = ? WHERE ReviewID = ?", {page, review_id}, where);
}

Cursor article_of(Database& db, const Value& review_id, Where where) {
  return db.query("SELECT NewsID FROM Review WHERE ReviewID = ?", {review_id}, where);
}

int remove(Database& db, const Value& review_id, Where where) {
  return db.execute("DELETE FROM Review WHERE ReviewID = ?", {review_id}, where);
}

int approve(Database& db, const Value& review_id, Where where) {
  return db.execute("UPDATE Review SET Auditing = -1 WHERE ReviewID = ? AND Auditing = 0",
                    {review_id}, where);
}

Cursor listed(Database& db, const Shown& shown, std::int64_t limit, std::int64_t offset,
              Where where) {
  // The latest are the last posted: the highest ReviewID, found without a sort.
  return db.query(
      "SELECT r.ReviewID, r.NewsID, r.ReviewName, r.ReviewContent, r.IP, r.InputDate, r.PageNo, "
      "r.Auditing, "
      "n.Title, n.CategoryID, n.DatePath, n.FileName FROM Review r "
      "LEFT JOIN News n ON n.NewsID = " +
          db.dialect().as_key("r.NewsID") + " " + shown_where(shown) +
          " ORDER BY r.ReviewID DESC LIMIT ? OFFSET ?",
      with_shown(shown, {limit, offset}), where);
}

Cursor listed_count(Database& db, const Shown& shown, Where where) {
  return db.query("SELECT COUNT(*) FROM Review r " + shown_where(shown), with_shown(shown, {}),
                  where);
}

}  // namespace orvo::store::reviews
