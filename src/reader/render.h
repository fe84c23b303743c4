// The public scripts' pages and fragments from their template files
// (src/reader/templates, compiled into the program). Templates are Mustache:
// "{{name}}" writes a value HTML-escaped (& < > " ' become entities), safe in
// element text and in a quoted attribute; "{{#x}}...{{/x}}" repeats for each
// item of a list, or shows once for a true flag or a text that is not empty;
// "{{^x}}" shows when x is false, empty or absent. No template writes a value
// unescaped, and none includes another. Addresses that land in an href are
// made safe by the caller first (text::link_address).
#pragma once

#include <source_location>
#include <string>
#include <string_view>

#include "reader/view.h"

namespace orvo::reader {

// The template `name` ("notice" for notice.mustache) filled with `view`, an
// object. Throws `Failure` when there is no such template or it does not parse.
std::string render(std::string_view name, const View& view,
                   std::source_location where = std::source_location::current());

}  // namespace orvo::reader
