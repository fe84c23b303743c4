// Deleting and approving readers' reviews from the console. The rows change
// in one transaction, which also numbers the approved reviews each article
// keeps onto its review pages again (oldest first, `Config.ReviewCount` a
// page, the way new reviews fill the last page), so no page is left with a
// gap; reviews waiting for approval are on no page (PageNo 0). After the
// commit every review page of those articles is written anew with the
// engine's review-page writer, and the pages past the new last one are
// removed (page 1 always stays).
#pragma once

#include <string>
#include <vector>

#include "console/frame/frame.h"

namespace orvo::console {

struct ReviewChange {
  long long changed = 0;  // reviews deleted or approved
  std::string failures;   // the page writers' failure lines, as text; "" for none
};

// Deletes the reviews whose ReviewID is in `review_ids` (values that are not
// IDs, or name no review, are passed over). Throws when the database fails;
// nothing is deleted then.
ReviewChange remove_reviews(Frame& frame, const std::vector<std::string>& review_ids);

// Approves the reviews whose ReviewID is in `review_ids`, passing over the
// same values and those approved already. Throws as `remove_reviews` does.
ReviewChange approve_reviews(Frame& frame, const std::vector<std::string>& review_ids);

}  // namespace orvo::console
