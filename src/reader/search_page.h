// The search page (`search.asp?keyword=...&page=N`): the approved articles
// whose title, keywords or text hold every word of the search, 20 a page,
// best match first, then newest, in the site's search template
// (search_templet.h). A search that is empty, too long or of too many words
// gets the page with a message saying so.
#pragma once

#include "host/site_pages.h"
#include "reader/script_run.h"

namespace orvo::reader {

inline constexpr long kResultsPerPage = 20;

host::SiteAnswer search_page(ScriptRun& run);

}  // namespace orvo::reader
