// The counter scripts of article pages, answered as JavaScript that writes
// a number where the page's script tag stands:
//
//   ClickCount.asp?NewsID=N              adds one view, writes the new count
//   ClickCount.asp?action=Show&NewsID=N  writes the count
//   ReviewCount.asp?NewsID=N             writes the number of shown reviews
//
// An id that is malformed or names no approved article gives an empty
// script (and counts nothing), so an article page never shows an error.
// Nothing is cached.
#pragma once

#include "host/site_pages.h"
#include "reader/recent_visits.h"
#include "reader/script_run.h"

namespace orvo::reader {

// `visits` holds the views of the last minute, for the site setting that
// counts one view per address and article a minute (`Config.ClickOnce`).
host::SiteAnswer click_count(ScriptRun& run, RecentVisits& visits);
host::SiteAnswer review_count(ScriptRun& run);

}  // namespace orvo::reader
