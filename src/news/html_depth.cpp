#include "news/html_depth.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "base/text.h"

namespace orvo::news {

namespace {

// Void elements, and elements that the next of their kind closes (they
// nest only inside an element that is counted).
constexpr std::string_view kUncounted[] = {
    "area", "base",  "br",     "col",    "embed",    "hr",     "img",      "input",   "link",
    "meta", "param", "source", "track",  "wbr",      "p",      "li",       "dt",      "dd",
    "td",   "th",    "tr",     "option", "optgroup", "thead",  "tbody",    "tfoot",   "colgroup",
    "rb",   "rt",    "rp",     "rtc",    "image",    "keygen", "basefont", "bgsound", "frame",
};

// Elements whose content is text up to their own end tag.
constexpr std::string_view kRawText[] = {"script", "style",   "textarea", "title",    "xmp",
                                         "iframe", "noembed", "noframes", "plaintext"};

bool letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

template <size_t N>
bool among(const std::string_view (&names)[N], std::string_view name) {
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// The position after the ">" that ends the tag whose name starts at `at`,
// by the tokenizer's attribute states (so that a ">" in a quoted value does
// not end it, and a quote that opens no value opens nothing); the end of
// the text when there is none.
struct TagEnd {
  size_t after;       // the position after its ">", or the end of the text
  bool self_closing;  // "/>" outside any value: SVG and MathML elements end there
};

TagEnd tag_end(std::string_view html, size_t at) {
  enum {
    kSlash,
    kName,
    kBeforeName,
    kAttribute,
    kAfterName,
    kBeforeValue,
    kQuoted,
    kUnquoted,
    kAfterQuoted
  };
  auto state = kName;
  char quote = 0;
  for (size_t i = at; i < html.size(); ++i) {
    const char c = html[i];
    switch (state) {
      case kQuoted:
        if (c == quote) state = kAfterQuoted;
        continue;
      case kBeforeValue:
        if (blank(c)) continue;
        if (c == '"' || c == '\'') {
          quote = c;
          state = kQuoted;
          continue;
        }
        if (c == '>') return {i + 1, false};
        state = kUnquoted;
        continue;
      case kUnquoted:
        if (c == '>') return {i + 1, false};
        if (blank(c)) state = kBeforeName;
        continue;
      case kSlash:
        if (c == '>') return {i + 1, true};
        state = kBeforeName;  // a "/" that does not close the tag is passed over
        break;
      default:
        break;
    }
    if (c == '>') return {i + 1, false};
    if (c == '/') {
      state = kSlash;
      continue;
    }
    if (blank(c)) {
      if (state == kName || state == kAfterQuoted) state = kBeforeName;
      if (state == kAttribute) state = kAfterName;
      continue;
    }
    if (c == '=' && (state == kAttribute || state == kAfterName)) {
      state = kBeforeValue;
      continue;
    }
    if (state != kName) state = kAttribute;  // "=" in front starts a name, as a quote does
  }
  return {html.size(), false};
}

size_t name_end(std::string_view lower, size_t at) {
  while (at < lower.size() && !blank(lower[at]) && lower[at] != '/' && lower[at] != '>') ++at;
  return at;
}

// After a comment from `at` ("<!--"): "-->" or "--!>" ends it, "<!-->" and
// "<!--->" are whole ones.
size_t comment_end(std::string_view html, size_t at) {
  for (size_t dashes = html.find("--", at + 2); dashes != std::string_view::npos;
       dashes = html.find("--", dashes + 1)) {
    if (html.compare(dashes + 2, 1, ">") == 0) return dashes + 3;
    if (html.compare(dashes + 2, 2, "!>") == 0) return dashes + 4;
  }
  return html.size();
}

size_t after(std::string_view html, size_t at, char c) {
  const size_t found = html.find(c, at);
  return found == std::string_view::npos ? html.size() : found + 1;
}

}  // namespace

bool nesting_within(std::string_view html, std::size_t deepest) {
  const std::string lower = text::to_lower(html);
  std::vector<std::string_view> open;
  // Inside SVG and MathML every element nests until its end tag or "/>",
  // and no element holds raw text.
  size_t foreign = 0;
  const auto is_foreign = [](std::string_view name) { return name == "svg" || name == "math"; };
  size_t i = 0;
  while ((i = lower.find('<', i)) != std::string::npos) {
    const char next = i + 1 < lower.size() ? lower[i + 1] : ' ';
    if (lower.compare(i, 4, "<!--") == 0) {
      i = comment_end(lower, i);
    } else if (next == '!' || next == '?') {  // a doctype, a CDATA section or a bogus comment
      i = after(lower, i, '>');
    } else if (letter(next)) {
      const std::string_view name =
          std::string_view(lower).substr(i + 1, name_end(lower, i + 1) - i - 1);
      const TagEnd end = tag_end(lower, i + 1);
      i = end.after;
      if (foreign == 0 && among(kRawText, name)) {
        // Its text holds no tags; a parser goes on at its end tag at the earliest.
        const size_t close = lower.find("</" + std::string(name), i);
        i = close == std::string::npos ? lower.size() : close;
        continue;
      }
      if (foreign == 0 ? among(kUncounted, name) : end.self_closing) continue;
      open.push_back(name);
      if (is_foreign(name)) ++foreign;
      if (open.size() > deepest) return false;
    } else if (next == '/') {
      const size_t start = i + 2;
      if (start >= lower.size() || !letter(lower[start])) {
        i = after(lower, i, '>');  // a bogus comment
        continue;
      }
      if (!open.empty() &&
          std::string_view(lower).substr(start, name_end(lower, start) - start) == open.back()) {
        if (is_foreign(open.back())) --foreign;
        open.pop_back();
      }
      i = tag_end(lower, start).after;
    } else {
      ++i;
    }
  }
  return true;
}

}  // namespace orvo::news
