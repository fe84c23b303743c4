/*
 * Each call asks the database afresh and keeps nothing; a missing row comes back as nullopt or
 * false, not as a count of zero.
 */
#include "store/counts.h"

#include "store/reviews.h"

namespace orvo::store {

bool clicks_once_a_minute(Database& db) {
  Cursor config = db.query("SELECT ClickOnce FROM Config LIMIT 1");
  return !config.eof() && config.field(0).truth();
}

std::optional<long long> approved_clicks(Database& db, long long news_id) {
  Cursor row = db.query("SELECT Click FROM News WHERE NewsID = ? AND Auditing <> 0", {news_id});
  if (row.eof()) return std::nullopt;
  return row.field(0).integer();
}

// The sum is made inside the UPDATE itself; coalesce lets a null Click count as 0, so its first
// view stores 1.
bool add_click(Database& db, long long news_id) {
  return db.execute(
             "UPDATE News SET Click = coalesce(Click, 0) + 1 WHERE NewsID = ? AND Auditing <> 0",
             {news_id}) > 0;
}

std::optional<long long> review_count(Database& db, long long news_id) {
  if (db.query("SELECT 1 FROM News WHERE NewsID = ?", {news_id}).eof()) return std::nullopt;
  return shown_reviews(db, news_id);
}

}  // namespace orvo::store
