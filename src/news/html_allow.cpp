/*
 * Decides by fixed lists and value checks what of an article's markup may stay. `element_rule`
 * sorts element names; `attribute_allowed` passes an attribute only when its name is listed and
 * its value clears the check chosen for it: frame host, inline picture, address, srcset or style.
 * The address checks first reduce a value to what a browser would read, then look at its scheme.
 * `frame_hosts_of` splits the host setting into lower-cased names, the form the frame check needs.
 * Nothing is remembered between calls.
 */
#include "news/html_allow.h"

#include <algorithm>
#include <iterator>

#include "base/text.h"

namespace orvo::news {

namespace {

// Continued in `kKeptToo`. Both halves are read in `element_rule` and in `allow_lists`, so a
// further array would have to be added in both places, or the exported list would differ from the
// rule.
constexpr std::string_view kKept[] = {
    "a",      "abbr",   "acronym",  "address",    "article", "aside",   "audio",   "b",
    "bdi",    "bdo",    "big",      "blockquote", "br",      "caption", "center",  "cite",
    "code",   "col",    "colgroup", "dd",         "del",     "details", "dfn",     "div",
    "dl",     "dt",     "em",       "figcaption", "figure",  "font",    "footer",  "h1",
    "h2",     "h3",     "h4",       "h5",         "h6",      "header",  "hr",      "i",
    "iframe", "img",    "ins",      "kbd",        "li",      "main",    "mark",    "nav",
    "nobr",   "ol",     "p",        "pre",        "q",       "s",       "samp",    "section",
    "small",  "source", "span",     "strike",     "strong",  "sub",     "summary", "sup",
    "table",  "tbody",  "td",       "tfoot",      "th",      "thead",   "tr",      "tt",
};
constexpr std::string_view kKeptToo[] = {
    "u", "ul", "var", "video", "wbr", "time", "rp", "rt", "ruby", "dir", "menu", "listing",
};

// Elements whose content is script, a plug-in, a form control, raw text the
// page would show differently, or markup of another namespace.
constexpr std::string_view kDropped[] = {
    "script",   "style",   "object",   "embed",    "applet",   "param",  "frame",   "frameset",
    "noframes", "noembed", "noscript", "template", "textarea", "title",  "xmp",     "plaintext",
    "select",   "option",  "optgroup", "datalist", "button",   "input",  "keygen",  "link",
    "meta",     "base",    "head",     "svg",      "math",     "canvas", "isindex", "dialog",
};

// These names pass on every element, as no list ties them to one. A listed name gets no value
// check by itself: one that holds an address must also stand in `kAddressAttributes` or have its
// own branch in `attribute_allowed`, as srcset does.
constexpr std::string_view kAttributes[] = {
    "abbr",       "align",       "allowfullscreen", "alt",         "autoplay",     "axis",
    "background", "bgcolor",     "border",          "cellpadding", "cellspacing",  "char",
    "charoff",    "cite",        "class",           "clear",       "color",        "cols",
    "colspan",    "compact",     "controls",        "datetime",    "dir",          "face",
    "frame",      "frameborder", "headers",         "height",      "href",         "hspace",
    "id",         "lang",        "loading",         "loop",        "marginheight", "marginwidth",
    "muted",      "name",        "noshade",         "nowrap",      "open",         "playsinline",
    "poster",     "preload",     "referrerpolicy",  "rel",         "reversed",     "rows",
    "rowspan",    "rules",       "scope",           "scrolling",   "size",         "span",
    "src",        "start",       "style",           "summary",     "target",       "title",
    "type",       "valign",
};
constexpr std::string_view kAttributesToo[] = {"value",   "vspace", "width",
                                               "sandbox", "srcset", "sizes"};

constexpr std::string_view kAddressAttributes[] = {"href", "src", "background", "cite", "poster"};

// Compares exactly, so names must arrive in lower case; "DIV" would be found in no list.
template <size_t N>
bool among(const std::string_view (&names)[N], std::string_view name) {
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would be negative
// and count as blanks.
bool blank(char c) {
  return static_cast<unsigned char>(c) <= 0x20;
}

// The address as the browser reads it: tabs and line breaks anywhere go,
// and so do controls and spaces at either end.
std::string as_browser_reads(std::string_view value) {
  std::string out;
  for (char c : value)
    if (c != '\t' && c != '\n' && c != '\r') out += c;
  size_t begin = 0, end = out.size();
  while (begin < end && blank(out[begin])) ++begin;
  while (end > begin && blank(out[end - 1])) --end;
  return out.substr(begin, end - begin);
}

bool scheme_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '-' || c == '.';
}

// The lower-case scheme of an address, "" when it has none.
std::string scheme_of(std::string_view address) {
  if (address.empty() ||
      !((address[0] >= 'a' && address[0] <= 'z') || (address[0] >= 'A' && address[0] <= 'Z')))
    return "";
  size_t i = 1;
  while (i < address.size() && scheme_char(address[i])) ++i;
  // Only a run of scheme characters that ends at a colon is a scheme: "Mailto:x" gives "mailto",
  // while "news/a:b" stops at the slash and gives "".
  if (i == address.size() || address[i] != ':') return "";
  return text::to_lower(address.substr(0, i));
}

// The style as CSS reads it for the checks: lower case, comments and every
// blank removed, so that "expr/**/ession" and "java script:" are found.
std::string squeezed_style(std::string_view value) {
  const std::string lower = text::to_lower(value);
  std::string out;
  for (size_t i = 0; i < lower.size(); ++i) {
    if (lower.compare(i, 2, "/*") == 0) {
      const size_t end = lower.find("*/", i + 2);
      if (end == std::string::npos) break;
      // Leaves `i` on the closing slash; the loop's own step then moves past it.
      i = end + 1;
      continue;
    }
    if (!blank(lower[i])) out += lower[i];
  }
  return out;
}

// A picture the editor pasted into the body: raster data, which a browser
// only decodes, never runs.
bool inline_picture(std::string_view value) {
  // The semicolon that ends each kind is part of the match: "data:image/png;base64,..." passes,
  // but "data:image/svg+xml;..." does not, since SVG can carry script.
  const std::string address = text::to_lower(as_browser_reads(value));
  for (std::string_view kind :
       {"data:image/png;", "data:image/jpeg;", "data:image/gif;", "data:image/webp;"})
    if (address.compare(0, kind.size(), kind) == 0) return true;
  return false;
}

// The five blanks of HTML, which separate srcset candidates. Unlike `blank`, it leaves other
// control characters inside the address, where the scheme check still sees them.
bool space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

}  // namespace

// For "a.jpg 320w, b.jpg 640w" the first round takes "a.jpg" and skips "320w" up to the comma; the
// next round steps over the comma and space and takes "b.jpg". A comma inside an address does not
// split it.
std::vector<std::string> srcset_addresses(std::string_view value) {
  std::vector<std::string> addresses;
  size_t i = 0;
  while (i < value.size()) {
    while (i < value.size() && (space(value[i]) || value[i] == ',')) ++i;
    const size_t start = i;
    while (i < value.size() && !space(value[i])) ++i;
    std::string_view address = value.substr(start, i - start);
    // A candidate's address ends at a space; commas at its end separate it from the next.
    const bool ended = address.ends_with(',');
    while (address.ends_with(',')) address.remove_suffix(1);
    if (!address.empty()) addresses.emplace_back(address);
    // In "a.jpg, b.jpg" the comma was read with the address, so no descriptor follows; skipping
    // one here would swallow "b.jpg" unchecked.
    if (ended) continue;
    int depth = 0;  // a descriptor's commas inside brackets belong to it
    for (; i < value.size() && (depth > 0 || value[i] != ','); ++i)
      depth += value[i] == '(' ? 1 : value[i] == ')' ? -1 : 0;
  }
  return addresses;
}

// The views point at string literals, so they stay valid after the return and need no owner.
AllowLists allow_lists() {
  AllowLists lists;
  lists.kept.assign(std::begin(kKept), std::end(kKept));
  lists.kept.insert(lists.kept.end(), std::begin(kKeptToo), std::end(kKeptToo));
  lists.dropped.assign(std::begin(kDropped), std::end(kDropped));
  lists.attributes.assign(std::begin(kAttributes), std::end(kAttributes));
  lists.attributes.insert(lists.attributes.end(), std::begin(kAttributesToo),
                          std::end(kAttributesToo));
  lists.address_attributes.assign(std::begin(kAddressAttributes), std::end(kAddressAttributes));
  return lists;
}

ElementRule element_rule(std::string_view name) {
  if (among(kKept, name) || among(kKeptToo, name)) return ElementRule::kKeep;
  if (among(kDropped, name)) return ElementRule::kDrop;
  return ElementRule::kUnwrap;
}

// A tab inside "java script:" is gone before the scheme is read, so it is refused like the plain
// spelling. "//host/x" and "" have no scheme and pass.
bool allowed_url(std::string_view value) {
  const std::string scheme = scheme_of(as_browser_reads(value));
  return scheme.empty() || scheme == "http" || scheme == "https";
}

bool safe_style(std::string_view value) {
  const std::string css = squeezed_style(value);
  // A backslash escape or an open comment could spell any of the words below.
  if (css.find('\\') != std::string::npos || css.find("/*") != std::string::npos) return false;
  // The words match anywhere in the squeezed text, so harmless properties such as
  // "scroll-behavior" are refused too.
  for (std::string_view word :
       {"expression", "javascript:", "vbscript:", "behavior", "binding", "@import", "&#", "<"})
    if (css.find(word) != std::string::npos) return false;
  for (size_t at = css.find("url("); at != std::string::npos; at = css.find("url(", at + 4)) {
    // Without a closing bracket, all that is left of the style counts as the address.
    const size_t end = css.find(')', at);
    std::string inner =
        css.substr(at + 4, end == std::string::npos ? std::string::npos : end - at - 4);
    // The quotes must go before the check: with one in front, "data:..." would not start with a
    // letter and would pass as an address without a scheme.
    if (!inner.empty() && (inner.front() == '"' || inner.front() == '\'')) inner.erase(0, 1);
    if (!inner.empty() && (inner.back() == '"' || inner.back() == '\'')) inner.pop_back();
    if (!allowed_url(inner)) return false;
  }
  return true;
}

bool frame_source_allowed(std::string_view src, const std::vector<std::string>& frame_hosts) {
  std::string address = text::to_lower(as_browser_reads(src));
  // Browsers read "\" as "/" in http(s) addresses.
  std::replace(address.begin(), address.end(), '\\', '/');
  const std::string scheme = scheme_of(address);
  if (scheme == "http" || scheme == "https")
    address.erase(0, scheme.size() + 1);
  else if (!scheme.empty())
    return false;
  if (address.compare(0, 2, "//") != 0) return false;
  const std::string authority = address.substr(2, address.find_first_of("/?#", 2) - 2);
  // A user part ("allowed.example@evil.example") or an escape could name another host.
  if (authority.find_first_of("@%[") != std::string::npos) return false;
  std::string host = authority.substr(0, authority.find(':'));
  // A host name with a final dot names the same host, so "allowed.example." matches too.
  if (!host.empty() && host.back() == '.') host.pop_back();
  return !host.empty() &&
         std::find(frame_hosts.begin(), frame_hosts.end(), host) != frame_hosts.end();
}

// The order of the checks counts: the iframe test comes before the general address test, which
// would let any http(s) host through, and the picture test comes before it because `allowed_url`
// refuses "data:". Names without a check of their own pass with any value.
bool attribute_allowed(std::string_view element, std::string_view name, std::string_view value,
                       const std::vector<std::string>& frame_hosts) {
  if (!among(kAttributes, name) && !among(kAttributesToo, name)) return false;
  if (element == "iframe" && name == "src") return frame_source_allowed(value, frame_hosts);
  if (element == "img" && name == "src" && inline_picture(value)) return true;
  if (among(kAddressAttributes, name)) return allowed_url(value);
  if (name == "srcset") {
    const std::vector<std::string> addresses = srcset_addresses(value);
    // An srcset without a single address passes, as there is nothing to refuse; one bad candidate
    // refuses the whole attribute.
    return std::all_of(addresses.begin(), addresses.end(),
                       [](const std::string& a) { return allowed_url(a); });
  }
  if (name == "style") return safe_style(value);
  return true;
}

std::vector<std::string> frame_hosts_of(std::string_view setting) {
  std::vector<std::string> hosts;
  std::string name;
  const auto flush = [&] {
    if (!name.empty()) hosts.push_back(text::to_lower(name));
    name.clear();
  };
  for (char c : setting) {
    if (blank(c) || c == ',')
      flush();
    else
      name += c;
  }
  // The last name has no separator after it and would be lost without this call.
  flush();
  return hosts;
}

// Capitals pass, because the names are checked after lower-casing, and so does an empty setting.
// "a.example:8080" is refused; it could never match, as `frame_source_allowed` cuts the port off
// before it compares.
bool plain_frame_hosts(std::string_view setting) {
  for (const std::string& host : frame_hosts_of(setting))
    if (!std::all_of(host.begin(), host.end(), [](char c) {
          return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        }))
      return false;
  return true;
}

}  // namespace orvo::news
