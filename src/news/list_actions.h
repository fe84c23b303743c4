// The actions on articles ticked in a category's article list (the repeated
// request field `DelID`): delete, move to another category, approve or
// withdraw. Each asks the own or the "he" permission key per article.
#pragma once

#include <string>

#include "front/context.h"
#include "news/news_form.h"

namespace orvo::news {

// Deletes each article (files, row, reviews), then rewrites the topic pages
// and the category sub-pages that listed them and the category's index page.
void del(front::Context& ctx, const NewsForm& form);

// Ends the request with a failure box when the target `NewCategory` is
// missing, the list's own category, or (for "IUser") not one of the user's.
void checkmove(front::Context& ctx);

// Re-files each article under `NewCategory` with all of its pages, split as
// an added article's are, and its first review page there, then rewrites
// the source category's pages.
void movenews(front::Context& ctx, const NewsForm& form);

// Sets ("Yes") or clears ("No") the approval of each article and rewrites
// the topic pages that list them.
void auditingnews(front::Context& ctx, const std::string& mode);

// Appends `value` to the "," list of distinct values when it is not there yet.
void add_distinct(std::vector<std::string>& list, const std::string& value);

}  // namespace orvo::news
