// The allow-list of the article HTML cleaner: which elements and attributes
// of ordinary article markup pass, and which link, style and frame values are
// safe. Names are lower case, as the HTML parser gives them; values are the
// decoded attribute values (character references already resolved).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvo::news {

enum class ElementRule {
  kKeep,    // the element and its attributes, filtered
  kUnwrap,  // the tags go, the content stays (unknown or merely useless elements)
  kDrop,    // the element and all it holds go (script, style, object, forms, ...)
};

ElementRule element_rule(std::string_view name);

// The lists behind element_rule() and attribute_allowed(), for cleaners
// outside this program (the editor's paste cleaner in the browser) that must
// keep what this one keeps. Elements on neither list are unwrapped.
struct AllowLists {
  std::vector<std::string_view> kept;
  std::vector<std::string_view> dropped;
  std::vector<std::string_view> attributes;
  std::vector<std::string_view> address_attributes;  // checked with allowed_url()
};
AllowLists allow_lists();

// True for an attribute that may stay on element `element` with `value`:
// on the list, and a link, style or frame address that can run nothing.
// `frame_hosts` are the host names an <iframe> may load from.
bool attribute_allowed(std::string_view element, std::string_view name, std::string_view value,
                       const std::vector<std::string>& frame_hosts);

// A link or source address that runs nothing: http, https, or no scheme
// (relative, "//host/..."), after what the browser strips (tabs, line breaks,
// leading and trailing controls and spaces).
bool allowed_url(std::string_view value);

// The addresses of a `srcset` value's candidates ("a.jpg 320w, b.jpg 640w"),
// each read up to the first space, as a browser reads them.
std::vector<std::string> srcset_addresses(std::string_view value);

// An inline style without script: no expression(), no behaviours or bindings,
// no url() that is not an allowed_url, no escapes that could hide either.
bool safe_style(std::string_view value);

// True when `src` is an http(s) or "//" address whose host is one of
// `frame_hosts` (compared without regard to case).
bool frame_source_allowed(std::string_view src, const std::vector<std::string>& frame_hosts);

// The frame hosts setting as a list: names separated by spaces, commas or
// line breaks, lower-cased. Empty names are left out.
std::vector<std::string> frame_hosts_of(std::string_view setting);

// True when every name of the setting is a plain host name (letters, digits,
// "-" and "."), so that the settings page can refuse anything else.
bool plain_frame_hosts(std::string_view setting);

}  // namespace orvo::news
