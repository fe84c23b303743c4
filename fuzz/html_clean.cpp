// The cleaning of article HTML. Whatever the input: cleaning it again changes
// nothing; the result, and every page it is cut into (at "[qx:page]" and at
// each "<BR>"), parsed again holds no element or attribute outside the
// allow-list, so no script, no on* handler and no javascript: address; the
// page markers are all kept; and text without markup comes back byte for byte.
#include "news/html_clean.h"

#include <gumbo.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "news/html_allow.h"
#include "news/html_depth.h"
#include "property.h"

namespace {

using orvo::fuzz::expect;
namespace news = orvo::news;

const std::vector<std::string> kFrameHosts = {"www.video.example"};

size_t count_of(std::string_view text, std::string_view part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::string_view source_of(const GumboStringPiece& p) {
  return p.length == 0 ? std::string_view() : std::string_view(p.data, p.length);
}

void check_attributes(const GumboElement& e, const std::string& name) {
  for (unsigned i = 0; i < e.attributes.length; ++i) {
    const auto* a = static_cast<const GumboAttribute*>(e.attributes.data[i]);
    const std::string_view attribute = a->name;
    expect(!(attribute.size() >= 2 && (attribute[0] == 'o' || attribute[0] == 'O') &&
             (attribute[1] == 'n' || attribute[1] == 'N')),
           "no on* attribute is left");
    expect(a->attr_namespace == GUMBO_ATTR_NAMESPACE_NONE, "no attribute of another namespace");
    expect(news::attribute_allowed(name, attribute, a->value, kFrameHosts),
           "every attribute left is allowed (no javascript: address, no script in a style)");
  }
}

void check_node(const GumboNode& node, bool root) {
  if (node.type == GUMBO_NODE_CDATA) expect(false, "no CDATA (foreign content) is left");
  if (node.type == GUMBO_NODE_COMMENT)
    expect(source_of(node.v.text.original_text).find("<BR>") == std::string_view::npos,
           "no <BR> inside a comment");
  if (node.type != GUMBO_NODE_ELEMENT && node.type != GUMBO_NODE_TEMPLATE) return;
  const GumboElement& e = node.v.element;
  if (root) {
    expect(e.attributes.length == 0, "no attribute reaches the page's own <html> or <body>");
  } else {
    expect(e.tag_namespace == GUMBO_NAMESPACE_HTML, "no SVG or MathML element is left");
    expect(e.tag != GUMBO_TAG_UNKNOWN, "no unknown element is left");
    const std::string name = gumbo_normalized_tagname(e.tag);
    expect(news::element_rule(name) == news::ElementRule::kKeep,
           "every element left is on the allow-list (no script, object, embed, style)");
    check_attributes(e, name);
    expect(source_of(e.original_tag).find("<BR>", 1) == std::string_view::npos,
           "no <BR> inside a tag");
  }
  for (unsigned i = 0; i < e.children.length; ++i)
    check_node(*static_cast<const GumboNode*>(e.children.data[i]), false);
}

// What a browser builds of `html` inside the article template's <div>.
void check_safe(std::string_view html) {
  GumboOptions options = kGumboDefaultOptions;
  options.fragment_context = GUMBO_TAG_DIV;
  options.fragment_namespace = GUMBO_NAMESPACE_HTML;
  GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());
  check_node(*output->root, true);
  gumbo_destroy_output(&kGumboDefaultOptions, output);
}

// Every page the body can be cut into: between markers, then at each <BR>.
void check_pages(const std::string& body) {
  check_safe(body);
  size_t page_start = 0;
  for (;;) {
    const size_t marker = body.find("[qx:page]", page_start);
    const std::string page = body.substr(
        page_start, marker == std::string::npos ? std::string::npos : marker - page_start);
    check_safe(page);
    size_t cut = 0;
    for (size_t br = page.find("<BR>"); br != std::string::npos; br = page.find("<BR>", br + 1)) {
      check_safe(std::string_view(page).substr(cut, br + 4 - cut));
      cut = br + 4;
    }
    check_safe(std::string_view(page).substr(cut));
    if (marker == std::string::npos) break;
    page_start = marker + 9;
  }
}

size_t depth_of(const GumboNode& node) {
  if (node.type != GUMBO_NODE_ELEMENT && node.type != GUMBO_NODE_TEMPLATE) return 0;
  size_t deepest = 0;
  for (unsigned i = 0; i < node.v.element.children.length; ++i)
    deepest = std::max(deepest,
                       depth_of(*static_cast<const GumboNode*>(node.v.element.children.data[i])));
  return deepest + 1;
}

// The cleaner parses only what the estimate bounds: the parse is no more
// than four times as deep as the estimate says (and the fragment's root).
void check_depth_estimate(const std::string& body) {
  std::string parsed;
  for (char c : body) {
    const auto u = static_cast<unsigned char>(c);
    if (!((u < 0x20 && c != '\t' && c != '\n' && c != '\f' && c != '\r') || u == 0x7f)) parsed += c;
  }
  GumboOptions options = kGumboDefaultOptions;
  options.fragment_context = GUMBO_TAG_DIV;
  options.fragment_namespace = GUMBO_NAMESPACE_HTML;
  GumboOutput* output = gumbo_parse_with_options(&options, parsed.data(), parsed.size());
  const size_t depth = depth_of(*output->root);
  gumbo_destroy_output(&kGumboDefaultOptions, output);
  for (size_t bound : {1, 3, 10, 40})
    if (news::nesting_within(parsed, bound))
      expect(depth <= 4 * bound + 2, "the depth estimate bounds the parse");
}

bool plain_text(std::string_view s) {
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '<' || (u < 0x20 && c != '\t' && c != '\n' && c != '\f' && c != '\r') || u == 0x7f)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  const std::string cleaned = news::clean_html(body, kFrameHosts);
  expect(news::clean_html(cleaned, kFrameHosts) == cleaned, "cleaning is idempotent");
  expect(count_of(cleaned, "[qx:page]") >= count_of(body, "[qx:page]"),
         "every page marker is kept");
  check_pages(cleaned);
  check_depth_estimate(body);
  if (plain_text(body)) {
    expect(cleaned == body, "text without markup is kept byte for byte");
    const std::string marked = "<p>" + body + "</p>";
    expect(news::clean_html(marked, kFrameHosts) == marked,
           "text in ordinary markup, [qx:...] tags and all, is kept byte for byte");
  }
  return 0;
}
