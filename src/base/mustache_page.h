// A page from a Mustache template and a view. "{{name}}" writes a value
// HTML-escaped (& < > " ' become entities), safe in element text, in a
// textarea and in a quoted attribute; "{{#x}}...{{/x}}" repeats for each
// item of a list, or shows once for a true flag or a text that is not empty;
// "{{^x}}" shows when x is false, an empty text or list, or absent; "{{> _name}}"
// includes the partial "name". No template writes a value unescaped.
#pragma once

#include <map>
#include <source_location>
#include <string>
#include <string_view>

#include "base/view.h"

namespace orvo {

// Template files by name ("home.mustache" -> its text).
using TemplateFiles = std::map<std::string_view, std::string_view>;

// `templ` filled with `view`, an object. The ".mustache" files of
// `partials` (may be null) are offered as partials "_name"; so that a value
// is never taken for one, a value may not be named "" or "_...". `what`
// names the template in a failure ("the console template home"). Throws
// `Failure` when the view is no object, a value has such a name, or the
// template does not parse or fails while filled.
std::string render_mustache(std::string_view templ, const View& view, const TemplateFiles* partials,
                            std::string_view what,
                            std::source_location where = std::source_location::current());

}  // namespace orvo
