// The statements of the public review form on the `Review` table and on the
// settings that rule it: the article a review is for, the brake on one
// address, the number of shown reviews, and the new row. Ids are NewsID
// values; dates are the engine's stored date texts, compared as text.
#pragma once

#include <cstdint>
#include <optional>
#include <source_location>
#include <string>

#include "store/database.h"

namespace orvo::store {

// An approved article as a review form needs it.
struct ReviewedArticle {
  long long id = 0;
  std::string title, chain, date_path, file_name;
};

// The approved article `news_id`; nullopt for none or one not approved.
std::optional<ReviewedArticle> approved_article(Database& db, long long news_id);

struct ReviewSettings {
  long per_page = 1;  // at least 1
  bool held = false;  // new reviews wait for approval in the console
};

// `Config.ReviewCount` and `Config.ReviewAudit`; the defaults when unset.
ReviewSettings review_settings(Database& db);

// How many reviews `address` sent after `since`, counted up to `at_most`
// only: the brake asks whether the share is used up, never how far over.
long reviews_from_address(Database& db, const std::string& address, const std::string& since,
                          long at_most);

// The approved reviews of `news_id`, those its review pages show.
long shown_reviews(Database& db, long long news_id);

struct NewReview {
  long long news_id = 0;
  long page = 0;  // 0 while it waits for approval
  std::string name, content, address, input_date;
  bool approved = false;
};

void insert_review(Database& db, const NewReview& review);

// Every review of an article, as its delete drops them.
void drop_reviews_of(Database& db, const std::string& news_id);

}  // namespace orvo::store

// The console's statements on `Review`: the reviews it lists, deletes and
// approves, and the page numbers of an article's approved ones. A query
// returns its rows as they come, positioned on the first; the caller names
// the columns it reads. `where` is the caller's place, so that a failure
// names it.
namespace orvo::store::reviews {

using Where = std::source_location;

// Which reviews the console lists: of one article ("" for the whole site),
// and only those waiting for approval or all.
struct Shown {
  std::string news_id;
  bool waiting = false;
};

// MAX(PageNo) of the article's approved reviews.
Cursor last_shown_page(Database& db, const Value& news_id, Where where = Where::current());
// ReviewID, PageNo of the article's approved reviews, oldest first.
Cursor shown_in_order(Database& db, const Value& news_id, Where where = Where::current());
int set_page(Database& db, const Value& page, const Value& review_id,
             Where where = Where::current());
// NewsID of the review.
Cursor article_of(Database& db, const Value& review_id, Where where = Where::current());
int remove(Database& db, const Value& review_id, Where where = Where::current());
// Approves a waiting review; 0 when it was not waiting.
int approve(Database& db, const Value& review_id, Where where = Where::current());

// ReviewID, NewsID, ReviewName, ReviewContent, IP, InputDate, PageNo,
// Auditing and the article's Title (null for one deleted since), CategoryID,
// DatePath, FileName: one page of the shown reviews, latest first.
Cursor listed(Database& db, const Shown& shown, std::int64_t limit, std::int64_t offset,
              Where where = Where::current());
// COUNT(*) of the shown reviews.
Cursor listed_count(Database& db, const Shown& shown, Where where = Where::current());

}  // namespace orvo::store::reviews
