// The page links under a paged console list: the first and the last page
// always, and those around the current one, each with its address.
#pragma once

#include <string>

#include "console/frame/view.h"

namespace orvo::console {

// Items with "number", "current" and "url": `url_prefix` followed by the
// page number (for example "/admin/base/Events.asp?Page=").
View page_links(long page, long pages, const std::string& url_prefix);

}  // namespace orvo::console
