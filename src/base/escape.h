// Escaping a value for the place where it lands: a JavaScript string, a link,
// a header. HTML text and quoted attributes use text::escape_html.
//
// The page escapers leave ordinary text (letters, digits, CJK, spaces, commas)
// byte for byte, so a value that needs no escaping shows exactly as typed. A
// value that lands in several places at once is escaped from the inside out:
//   onclick="window.location='x.asp?Name=<escape_js_in_attribute(encode_link_component(v))>'"
// Input is any bytes; UTF-8 text passes through unchanged.
#pragma once

#include <string>
#include <string_view>

namespace orvo::text {

// Inside a JavaScript string literal in either quote: backslash, both quotes, "<", ">", "&",
// "`", control characters and U+2028/U+2029 become \-escapes. No quote or angle bracket is left.
std::string escape_js_string(std::string_view s);

// A JavaScript string literal inside a quoted HTML attribute (an onclick).
std::string escape_js_in_attribute(std::string_view s);

// A query value or path segment of a link in a page. Percent-encodes what would end the
// value or change its meaning ("%", "&", "+", "=", "#", "?"), the quoting characters
// (both quotes, "<", ">", "\", "`") and control characters. Spaces and non-ASCII text stay
// as they are: the browser encodes them itself when it follows the link. "/" stays too.
std::string encode_link_component(std::string_view s);

// A URL component for a header such as Location: every byte except the unreserved
// A-Z a-z 0-9 "-" "." "_" "~" percent-encoded, since a header carries no raw text.
std::string encode_url_component(std::string_view s);

// `url` for an href, unchanged unless it names a scheme other than http, https, ftp or
// mailto (javascript:, data:, vbscript:, ...): such a link would run code, and is "#".
// An address without a scheme (relative, "//host/...") passes.
std::string link_address(std::string_view url);

}  // namespace orvo::text
