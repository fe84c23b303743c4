#include "news/html_clean.h"

#include <gumbo.h>

#include <map>
#include <memory>
#include <optional>

#include "base/text.h"
#include "news/html_allow.h"
#include "news/html_depth.h"

namespace orvo::news {

namespace {

constexpr std::string_view kPageMarker = "[qx:page]";
constexpr int kRounds = 4;
// Deeper than any article; markup nested deeper is kept as text, since the
// parser's work grows with the square of the depth.
constexpr std::size_t kDeepest = 512;

// The parser reads control characters as U+FFFD where a browser keeps them
// (and strips them from the front of an address: " \x01javascript:"), so
// they go before either reads the text. Tab, line feed, form feed and
// carriage return are blanks to both.
std::string without_controls(std::string_view html) {
  std::string out;
  out.reserve(html.size());
  for (char c : html) {
    const auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 && c != '\t' && c != '\n' && c != '\f' && c != '\r') || u == 0x7f) continue;
    out += c;
  }
  return out;
}

struct OutputFree {
  void operator()(GumboOutput* output) const {
    gumbo_destroy_output(&kGumboDefaultOptions, output);
  }
};
using Parsed = std::unique_ptr<GumboOutput, OutputFree>;

// As the body stands inside the article template: the content of a <div>.
Parsed parse_fragment(std::string_view html) {
  GumboOptions options = kGumboDefaultOptions;
  options.fragment_context = GUMBO_TAG_DIV;
  options.fragment_namespace = GUMBO_NAMESPACE_HTML;
  return Parsed(gumbo_parse_with_options(&options, html.data(), html.size()));
}

std::string_view piece_of(const GumboStringPiece& p) {
  return p.length == 0 ? std::string_view() : std::string_view(p.data, p.length);
}

bool name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The element name an end tag text ("</b >") closes, lower case; "" when the
// text is anything more than such a tag.
std::string end_tag_name(std::string_view tag) {
  if (tag.size() < 4 || tag.compare(0, 2, "</") != 0 || tag.back() != '>') return "";
  size_t i = 2;
  while (i < tag.size() && name_char(tag[i])) ++i;
  const std::string name = text::to_lower(tag.substr(2, i - 2));
  while (i + 1 < tag.size() &&
         (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\n' || tag[i] == '\r'))
    ++i;
  return i + 1 == tag.size() ? name : "";
}

// Text between the parsed nodes is what the parser passed over. End tags of
// kept elements (a page that closes what an earlier page opened) stay;
// anything else there (a second <body> with its handlers, a stray <td>) goes.
bool gap_kept(std::string_view gap) {
  size_t i = 0;
  while (i < gap.size()) {
    const char c = gap[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++i;
      continue;
    }
    const size_t end = gap.find('>', i);
    if (end == std::string_view::npos) return false;
    const std::string name = end_tag_name(gap.substr(i, end + 1 - i));
    if (name.empty() || element_rule(name) != ElementRule::kKeep) return false;
    i = end + 1;
  }
  return true;
}

// The source of a text node may run over tags that the parser passed over
// (a stray "</div>" or "<body onload=...>" between two runs of text): the
// same rule as for the gaps between nodes holds for them. A "<" that opens
// no tag is text and stays.
std::string passed_over_removed(std::string_view original) {
  std::string out;
  size_t i = 0;
  while (i < original.size()) {
    const size_t open = original.find('<', i);
    out += original.substr(i, open == std::string_view::npos ? open : open - i);
    if (open == std::string_view::npos) break;
    const char next = open + 1 < original.size() ? original[open + 1] : ' ';
    if (!(name_char(next) || next == '/' || next == '!' || next == '?')) {
      out += '<';
      i = open + 1;
      continue;
    }
    const size_t close = original.find('>', open);
    if (close == std::string_view::npos) break;
    const std::string_view tag = original.substr(open, close + 1 - open);
    if (gap_kept(tag)) out += tag;
    i = close + 1;
  }
  return out;
}

// The value as written, quotes included; empty for an attribute written
// without one (the parser then points it at the name).
std::string_view written_value(const GumboAttribute& a) {
  const std::string_view name = piece_of(a.original_name);
  const std::string_view value = piece_of(a.original_value);
  if (value.empty() || (!name.empty() && value.data() < name.data() + name.size())) return {};
  return value;
}

std::string attribute_value(const GumboElement& e, const char* name) {
  const GumboAttribute* a = gumbo_get_attribute(&e.attributes, name);
  return a ? a->value : "";
}

// One pass over one page of the body: the source with everything the parse
// shows outside the allow-list taken out. Nodes are kept by their place in
// the source, so what the parser moved (table contents, misnested tags)
// stays where it was written.
class Pass {
 public:
  Pass(std::string_view source, const std::vector<std::string>& frame_hosts)
      : source_(source), frame_hosts_(frame_hosts) {}

  // None when kept pieces of the source overlap, which no pass should make.
  std::optional<std::string> run() {
    const Parsed parsed = parse_fragment(source_);
    walk(*parsed->root);
    std::string out;
    out.reserve(source_.size());
    size_t at = 0;
    for (const auto& [offset, kept] : kept_) {
      if (offset < at) return std::nullopt;
      const std::string_view gap = source_.substr(at, offset - at);
      if (gap_kept(gap)) out += gap;
      out += kept.text;
      at = offset + kept.length;
    }
    const std::string_view rest = source_.substr(at);
    if (gap_kept(rest)) out += rest;
    return out;
  }

 private:
  struct Kept {
    size_t length;
    std::string text;
  };

  // A copy made by the parser (a misnested <b> reopened) shares the source
  // of the original: kept once.
  void keep(std::string_view original, std::string text) {
    if (original.empty()) return;
    kept_.emplace(static_cast<size_t>(original.data() - source_.data()),
                  Kept{original.size(), std::move(text)});
  }
  void keep(std::string_view original) { keep(original, std::string(original)); }

  void walk(const GumboNode& node) {
    switch (node.type) {
      case GUMBO_NODE_DOCUMENT:
        children(node.v.document.children);
        break;
      case GUMBO_NODE_ELEMENT:
      case GUMBO_NODE_TEMPLATE:
        element(node.v.element, node.parse_flags);
        break;
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_WHITESPACE:
        text(node.v.text);
        break;
      case GUMBO_NODE_COMMENT:
        comment(node.v.text);
        break;
      default:  // CDATA: only inside SVG and MathML, which go whole
        break;
    }
  }

  void children(const GumboVector& nodes) {
    for (unsigned i = 0; i < nodes.length; ++i) walk(*static_cast<const GumboNode*>(nodes.data[i]));
  }

  void element(const GumboElement& e, unsigned flags) {
    if (e.tag_namespace != GUMBO_NAMESPACE_HTML) return;
    const std::string name = e.tag == GUMBO_TAG_UNKNOWN ? "" : gumbo_normalized_tagname(e.tag);
    ElementRule rule = name.empty() ? ElementRule::kUnwrap : element_rule(name);
    if (name == "iframe" && !frame_source_allowed(attribute_value(e, "src"), frame_hosts_))
      rule = ElementRule::kDrop;
    if (rule == ElementRule::kDrop) return;
    if (rule == ElementRule::kKeep) start_tag(e, name, flags);
    // An iframe's content is never shown; it stays out with its raw text.
    if (name != "iframe") children(e.children);
    if (rule == ElementRule::kKeep && end_tag_name(piece_of(e.original_end_tag)) == name)
      keep(piece_of(e.original_end_tag));
  }

  void start_tag(const GumboElement& e, const std::string& name, unsigned flags) {
    const std::string_view original = piece_of(e.original_tag);
    if (original.empty()) return;
    // "</p>" and "</br>" make elements of their own; they carry nothing.
    if (flags & GUMBO_INSERTION_CONVERTED_FROM_END_TAG) {
      keep(original, end_tag_name(original) == name ? std::string(original) : "</" + name + ">");
      return;
    }
    // A "<" in the tag may stand in a repeated attribute, which the parse
    // leaves out of the list; the tag is then written anew, without it.
    bool as_written = original.find('<', 1) == std::string_view::npos;
    const char* last_end = original.data();
    for (unsigned i = 0; i < e.attributes.length; ++i) {
      const auto* a = static_cast<const GumboAttribute*>(e.attributes.data[i]);
      const std::string_view value = written_value(*a);
      if (!allowed(name, *a) || value.find('<') != std::string_view::npos) as_written = false;
      const std::string_view written = value.empty() ? piece_of(a->original_name) : value;
      if (!written.empty() && written.data() + written.size() > last_end)
        last_end = written.data() + written.size();
    }
    if (as_written) return keep(original);
    keep(original, rebuilt_tag(e, name, original, last_end));
  }

  bool allowed(const std::string& element, const GumboAttribute& a) const {
    return a.attr_namespace == GUMBO_ATTR_NAMESPACE_NONE &&
           attribute_allowed(element, a.name, a.value, frame_hosts_);
  }

  // The start tag with the attributes that may stay, each as written, except
  // that a "<" in a value is written as "&lt;": no "<BR>" inside a tag for
  // the split by size to cut at.
  std::string rebuilt_tag(const GumboElement& e, const std::string& element,
                          std::string_view original, const char* last_end) const {
    size_t name_end = 1;
    while (name_end < original.size() && name_char(original[name_end])) ++name_end;
    std::string tag(original.substr(0, name_end));
    for (unsigned i = 0; i < e.attributes.length; ++i) {
      const auto* a = static_cast<const GumboAttribute*>(e.attributes.data[i]);
      if (!allowed(element, *a)) continue;
      tag += " ";
      tag += piece_of(a->original_name);
      const std::string_view value = written_value(*a);
      if (value.find('<') != std::string_view::npos)
        tag += "=\"" + text::escape_html(without_controls(a->value)) + "\"";
      else if (!value.empty())
        tag += "=" + std::string(value);
    }
    // "/>" closes the tag when the slash is not the end of an unquoted value.
    const char* slash = original.data() + original.size() - 2;
    const bool self_closing = original.size() >= 2 && *slash == '/' && slash >= last_end;
    return tag + (self_closing ? "/>" : ">");
  }

  void text(const GumboText& t) {
    const std::string_view original = piece_of(t.original_text);
    if (original.find('<') == std::string_view::npos)
      keep(original);
    else
      keep(original, passed_over_removed(original));
  }

  void comment(const GumboText& c) {
    const std::string_view original = piece_of(c.original_text);
    const bool whole = original.size() >= 5 && original.compare(0, 4, "<!--") == 0 &&
                       original.compare(original.size() - 3, 3, "-->") == 0;
    if (whole && original.find("<BR>") == std::string_view::npos) keep(original);
  }

  std::string_view source_;
  const std::vector<std::string>& frame_hosts_;
  std::map<size_t, Kept> kept_;
};

// One pass over one page; too deep a page, or one whose pieces overlap
// (which no parse should give), is kept as text.
std::string clean_page(std::string_view page, const std::vector<std::string>& frame_hosts) {
  if (!nesting_within(page, kDeepest)) return text::escape_html(page);
  const std::optional<std::string> cleaned = Pass(page, frame_hosts).run();
  return cleaned ? *cleaned : text::escape_html(page);
}

// One pass over every page of the body, each between its markers.
std::string clean_pages(std::string_view html, const std::vector<std::string>& frame_hosts) {
  std::string out;
  out.reserve(html.size());
  size_t at = 0;
  for (;;) {
    const size_t marker = html.find(kPageMarker, at);
    out += clean_page(html.substr(at, marker == std::string_view::npos ? marker : marker - at),
                      frame_hosts);
    if (marker == std::string_view::npos) break;
    out += kPageMarker;
    at = marker + kPageMarker.size();
  }
  return out;
}

}  // namespace

// Passes until nothing changes: taking markup out can change how what is
// left parses (a repeated attribute coming to life, "[qx" and ":page]"
// meeting in a marker), so a result is given only once a pass finds nothing
// more to take out. Text that does not settle is kept as plain text.
std::string clean_html(std::string_view submitted, const std::vector<std::string>& frame_hosts) {
  const std::string html = without_controls(submitted);
  std::string current = html;
  for (int round = 0; round < kRounds; ++round) {
    std::string next = clean_pages(current, frame_hosts);
    if (next == current) return current;
    current = std::move(next);
  }
  return text::escape_html(html);
}

}  // namespace orvo::news
