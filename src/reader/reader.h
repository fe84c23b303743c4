// The public site's scripts as the HTTP host serves them, for readers
// without a session, at the addresses that the generated pages write below
// the site root:
//
//   /add-review.asp      POST of an article's review form
//   /ClickCount.asp      ?NewsID=N counts a view; &action=Show only shows the count
//   /ReviewCount.asp     ?NewsID=N the number of the article's reviews
//   /search.asp          ?keyword=...&page=N full-text search of the approved articles
//
// `app/serve.cpp` plugs these into the host beside the console. The host
// refuses a POST that another site starts before any of them sees it.
#pragma once

#include <map>
#include <string>

#include "host/site_pages.h"

namespace orvo::reader {

using ReaderSetup = host::SiteSetup;

// The scripts by lower-case path, as `host::SitePages::pages` holds them.
std::map<std::string, host::SitePage> reader_pages(const ReaderSetup& setup);

}  // namespace orvo::reader
