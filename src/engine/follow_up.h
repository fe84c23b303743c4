// The follow-up buttons and links of the news path's message boxes: they
// lead back to this page (refresh the index pages), to the article list, to
// the editor, and to the article just published.
#pragma once

#include "front/context.h"
#include "news/news_form.h"

namespace orvo::engine {

using front::Context;

// The follow-up texts of the news path's message boxes.
struct FollowUp {
  std::string category_query, keep_adding, file_link, back_to_list, site_index, current_category,
      parent_categories;
};

// The texts from the request and the prepared news form. Every value is
// escaped for where it lands; ordinary values come out as typed. The buttons
// that refresh pages carry the session's `host::kActionToken`, if any.
FollowUp build_follow_up(Context& ctx, const news::NewsForm& form);

// The standard button rows.
std::string standard_first_row(const FollowUp& follow_up);
std::string standard_second_row(const FollowUp& follow_up);

}  // namespace orvo::engine
