/*
 * Builds a small self-contained HTML answer from a status, a title, a reason and a return link,
 * and gives it the headers that other reader answers can share through `add_reader_headers`.
 */
#include "reader/notice_page.h"

#include <string>

#include "base/escape.h"
#include "base/text.h"

namespace orvo::reader {

void add_reader_headers(host::SiteAnswer& answer) {
  answer.headers.emplace_back("X-Content-Type-Options", "nosniff");
  answer.headers.emplace_back("X-Frame-Options", "SAMEORIGIN");
}

host::SiteAnswer notice_page(int status, std::string_view title, std::string_view why,
                             std::string_view back) {
  // The address is prepared as a link first and escaped second, because it ends up inside a quoted
  // attribute.
  const std::string link = text::escape_html(text::link_address(back.empty() ? "/" : back));
  host::SiteAnswer answer;
  answer.status = status;
  answer.body =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>" +
      text::escape_html(title) + "</title></head>\n<body>\n<h1>" + text::escape_html(title) +
      "</h1>\n<p>" + text::escape_html(why) + "</p>\n<p><a href=\"" + link +
      "\">Back</a></p>\n</body></html>\n";
  add_reader_headers(answer);
  return answer;
}

}  // namespace orvo::reader
