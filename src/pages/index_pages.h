// Pages outside a category's own chain that a change affects: the index
// pages of related (parent) categories, and the site's front page.
#pragma once

#include "front/context.h"

namespace orvo::pages {

// Rewrites the index page of each category the request's category lists in
// `UpParentCategory` (for the "upparent" action: its direct parent).
void upparentcategory(front::Context& ctx);

// Writes the site index page of `IndexManage` when its `AtUp` is set
// (`upindex`), or always (`reupindex`). A missing folder shows the failure box
// and ends the request.
void upindex(front::Context& ctx);
void reupindex(front::Context& ctx);

}  // namespace orvo::pages
