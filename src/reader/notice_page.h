// The short page a public script answers with when it cannot do what the
// reader asked: a title, why, and a link back.
#pragma once

#include <string_view>

#include "host/site_pages.h"
#include "reader/texts.h"

namespace orvo::reader {

// `back` is an address of this site ("" for the site's home). Every text is
// escaped for HTML; the link's word is the site's own from `texts`.
host::SiteAnswer notice_page(const Texts& texts, int status, std::string_view title,
                             std::string_view why, std::string_view back);

// The headers of every page and script that readers get: no sniffing of
// the type, no framing by other sites.
void add_reader_headers(host::SiteAnswer& answer);

}  // namespace orvo::reader
