// Deleting readers' reviews from the console. The rows go in one
// transaction, which also numbers the reviews each article keeps onto its
// review pages again (oldest first, `Config.ReviewCount` a page, the way new
// reviews fill the last page), so no page is left with a gap. After the
// commit every review page of those articles is written anew with the
// engine's review-page writer, and the pages past the new last one are
// removed (page 1 always stays).
#pragma once

#include <string>
#include <vector>

#include "console/frame.h"

namespace orvo::console {

struct ReviewRemoval {
  long long deleted = 0;
  std::string failures;  // the page writers' failure lines, as text; "" for none
};

// Deletes the reviews whose ReviewID is in `review_ids` (values that are not
// IDs, or name no review, are passed over). Throws when the database fails;
// nothing is deleted then.
ReviewRemoval remove_reviews(Frame& frame, const std::vector<std::string>& review_ids);

}  // namespace orvo::console
