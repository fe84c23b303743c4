// The statements of the counter scripts of article pages: an approved
// article's views (`News.Click`), the setting that counts one view per
// address a minute, and the number of an article's shown reviews.
#pragma once

#include <optional>

#include "store/database.h"

namespace orvo::store {

// `Config.ClickOnce`: one view per address and article a minute.
bool clicks_once_a_minute(Database& db);

// The views of the approved article `news_id`; nullopt for none or one not
// approved (readers see only approved articles).
std::optional<long long> approved_clicks(Database& db, long long news_id);

// One view more for the approved article `news_id`; false when there is no
// such article. The caller reads the count back in the same transaction.
bool add_click(Database& db, long long news_id);

// The approved reviews of article `news_id` (which itself may be approved
// or not); nullopt when there is no such article.
std::optional<long long> review_count(Database& db, long long news_id);

}  // namespace orvo::store
