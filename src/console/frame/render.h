// Console pages from their template files (src/console/templates, compiled
// into the program). Templates are Mustache: "{{name}}" writes a value
// HTML-escaped (& < > " ' become entities), which is safe in element text,
// in a textarea and in a quoted attribute; "{{#list}}...{{/list}}" repeats
// for each item, or shows once for a true flag or a text that is not
// empty; "{{^x}}" shows when x is false, an empty text or list, or absent; "{{> _name}}" includes
// the template "name". Templates never write a value unescaped. Addresses that land in an href are
// made safe by the page code first (`safe_link`).
#pragma once

#include <source_location>
#include <string>
#include <string_view>

#include "base/html_text.h"
#include "console/frame/view.h"

namespace orvo::console {

// The template `name` ("home" for home.mustache) filled with `view`. Throws
// `Failure` when there is no such template or it does not parse.
std::string render(std::string_view name, const View& view,
                   std::source_location where = std::source_location::current());

// The same for a template text of the caller's (for tests).
std::string render_text(std::string_view templ, const View& view,
                        std::source_location where = std::source_location::current());

// An address for an href: a scheme that runs code ("javascript:") becomes "#".
std::string safe_link(std::string_view address);

// The text of a message the administration page wrote.
using text::text_of_html;

}  // namespace orvo::console
