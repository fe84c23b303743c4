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
