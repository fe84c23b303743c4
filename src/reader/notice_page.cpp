/*
 * Fills the `notice` template into a complete answer and supplies the two protective headers,
 * which the search page puts on its own answer too.
 */
#include "reader/notice_page.h"

#include <string>

#include "base/escape.h"
#include "reader/render.h"

namespace orvo::reader {

void add_reader_headers(host::SiteAnswer& answer) {
  answer.headers.emplace_back("X-Content-Type-Options", "nosniff");
  answer.headers.emplace_back("X-Frame-Options", "SAMEORIGIN");
}

host::SiteAnswer notice_page(const Texts& texts, int status, std::string_view title,
                             std::string_view why, std::string_view back) {
  host::SiteAnswer answer;
  answer.status = status;
  // An empty `back` becomes "/", the site's home. The address goes through `text::link_address`
  // because the template's escaping alone does not judge where an href leads.
  answer.body = render("notice", View()
                                     .set("title", title)
                                     .set("why", why)
                                     .set("back", text::link_address(back.empty() ? "/" : back))
                                     .set("lang", texts.language())
                                     .set("t", texts.view()));
  add_reader_headers(answer);
  return answer;
}

}  // namespace orvo::reader
