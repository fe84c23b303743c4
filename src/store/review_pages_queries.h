// The reviews an article's review pages show (`Review`): only approved ones.
//
// `news_id` is the article's NewsID. A query returns its rows as they come,
// positioned on the first; the caller names the columns it reads. `where` is
// the caller's place, so that a failure names it.
#pragma once

#include <source_location>

#include "store/database.h"

namespace orvo::store::review_pages_queries {

using Where = std::source_location;

// count(*), max(PageNo) of the article's shown reviews.
Cursor shown_count(Database& db, const Value& news_id, Where where = Where::current());
// NewsID, max(PageNo) of the shown reviews of every article that has some.
Cursor shown_pages(Database& db, Where where = Where::current());
// ReviewName, IP, ReviewContent, InputDate of the shown reviews of one page,
// newest first.
Cursor page_reviews(Database& db, const Value& page, const Value& news_id,
                    Where where = Where::current());

}  // namespace orvo::store::review_pages_queries
