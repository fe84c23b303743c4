// Pages outside a category's own chain that a change affects: the index
// pages of related (parent) categories, and the site's front page.
#pragma once

#include "publish/desk.h"

namespace orvo::pages {

// Rewrites the index page of each category of `ids` ("3,5"): those that a
// category names in `UpParentCategory`, or its direct parent.
void upparentcategory(publish::Desk& desk, const std::string& ids);

// Writes the site index page of `IndexManage` when its `AtUp` is set
// (`upindex`), or always (`reupindex`). A missing folder refuses the work
// (`Output::refuse`).
void upindex(publish::Desk& desk);
void reupindex(publish::Desk& desk);

// The site index page's file from `IndexManage`.`IndexPath` as stored: a
// path relative to the site root ("index.htm"), or an absolute one as older
// instances stored it. Blanks around it are ignored; "" stays "".
std::string site_index_file(const publish::Desk& desk, std::string_view stored);

}  // namespace orvo::pages
