/*
 * Runs three SELECTs on `Review` that share the filter Auditing <> 0, so the page numbers the
 * first two give count the same rows the third returns.
 */
#include "store/review_pages_queries.h"

namespace orvo::store::review_pages_queries {

Cursor shown_count(Database& db, const Value& news_id, Where where) {
  // An aggregate without GROUP BY gives one row even when nothing matches: count 0 and a null
  // max(PageNo).
  return db.query("SELECT count(*), max(PageNo) FROM Review WHERE NewsID = ? AND Auditing <> 0",
                  {news_id}, where);
}

Cursor shown_pages(Database& db, Where where) {
  return db.query("SELECT NewsID, max(PageNo) FROM Review WHERE Auditing <> 0 GROUP BY NewsID", {},
                  where);
}

Cursor page_reviews(Database& db, const Value& page, const Value& news_id, Where where) {
  return db.query(
      "SELECT ReviewName, IP, ReviewContent, InputDate FROM Review WHERE PageNo = ? AND NewsID = "
      "? AND Auditing <> 0 ORDER BY InputDate DESC",
      {page, news_id}, where);
}

}  // namespace orvo::store::review_pages_queries
