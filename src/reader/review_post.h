// The target of every review form (`add-review.asp`): stores a reader's
// review of an approved article, rewrites the article's review pages so it
// shows at once, and sends the browser on to the page it landed on (303).
// While `Config.ReviewAudit` is on, the review is stored unapproved and the
// reader gets a short page saying it waits for approval; no page changes.
//
// A review is refused, with nothing stored, for an article that does not
// exist or is not approved, an empty review, a name over 50 or a review over
// 5,000 characters, and the sixth review of one address within a minute.
// Texts are stored as typed; the review pages escape them.
#pragma once

#include <optional>
#include <string>

#include "host/site_pages.h"
#include "reader/script_run.h"
#include "reader/texts.h"

namespace orvo::reader {

inline constexpr size_t kLongestReviewName = 50;
inline constexpr size_t kLongestReview = 5000;
inline constexpr long kReviewsPerMinute = 5;

struct ReviewFields {
  std::string news_id, name, content;
};

// Why the fields alone make the review unacceptable; nullopt when they do not.
std::optional<Message> review_fields_problem(const ReviewFields& fields);

host::SiteAnswer add_review(ScriptRun& run);

}  // namespace orvo::reader
