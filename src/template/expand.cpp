/*
 * Turns a stored template into page text by filling in page tags and swapping loop blocks for
 * rendered lists. `crtemplet` normalises the text, fills the tags and hands it to `convert`, which
 * walks the blocks from left to right. For each block it reads the attributes, builds a layout and
 * a spec, and takes the page text back from `pronews` with that block replaced. Keyword and role
 * pass from one block to the next, so the text order of the blocks matters.
 */
#include "template/expand.h"

#include <algorithm>

#include "base/failure.h"
#include "base/text.h"
#include "publish/failures.h"
#include "template/list_render.h"
#include "template/normalise.h"

namespace orvo::tmpl {

namespace {

constexpr std::string_view kOpen = "[qx:loop";
constexpr std::string_view kClose = "/qx:loop]";
constexpr std::string_view kItemEnd = "[/qx:loop";
// The search goes on this far past a block's start: beyond "[qx:loop" itself,
// and inside the "<!--Content Start-->" that replaced the block.
constexpr size_t kStep = 9;

// The attributes of one block, with what the previous block left.
struct Attributes {
  // A block without "qx:newscount=" keeps "0" and so lists no article.
  std::string category, keyword, count = "0", role, condition, kinds, dates;
  long row = 0, title_limit = 0;
};

long attribute_number(const std::string& value, std::string_view name) {
  const auto n = text::parse_number(value);
  if (!n)
    throw Failure(failure_number::kTypeMismatch,
                  "Type mismatch: " + std::string(name) + "'" + value + "' is not a number");
  return text::clamp_to_long(*n);
}

// Attribute names are looked for from the start of the text, not of the
// block; a name found there counts when its value starts before the block's close.
void read_attributes(const std::string& text, size_t close, Attributes& a) {
  const auto value_of = [&](std::string_view name) -> std::optional<std::string> {
    const size_t at = text.find(name);
    if (at == std::string::npos || at + name.size() >= close) return std::nullopt;
    const size_t start = at + name.size();
    // The value ends at the nearer comma or bracket: "qx:categoryid=12,qx:newscount=10]" gives
    // "12" and "10". npos is the largest size_t, so a missing one loses the comparison.
    const size_t end = std::min(text.find(',', start), text.find(']', start));
    return text.substr(start, end - start);
  };
  if (auto v = value_of("qx:categoryid=")) a.category = *v;
  if (auto v = value_of("qx:row=")) a.row = attribute_number(*v, "qx:row=");
  if (auto v = value_of("qx:titlenum=")) a.title_limit = attribute_number(*v, "qx:titlenum=");
  if (auto v = value_of("qx:keyword=")) a.keyword = *v;
  if (auto v = value_of("qx:newscount=")) a.count = *v;
  (void)value_of("qx:pagesize=");
  if (auto v = value_of("qx:role=")) a.role = *v;
  if (auto v = value_of("qx:condition=")) a.condition = *v;
  if (auto v = value_of("qx:newstype=")) a.kinds = *v;
  if (auto v = value_of("qx:newsdate=")) a.dates = *v;
}

}  // namespace

std::string convert(publish::Desk& desk, const std::string& input, const PageInputs& page) {
  std::string result;
  publish::guarded(desk, "convert", [&] {
    std::string text = input;
    std::string keyword, role;  // carried from block to block
    for (size_t search = 0;;) {
      const size_t start = text.find(kOpen, search);
      const size_t first = text.find(kOpen);
      const size_t first_close = first == std::string::npos ? first : text.find(']', first);
      // Blocks already expanded are gone from the text, so the first open tag is the current
      // block's, and the item template starts after its first bracket.
      const size_t item_begin = first_close == std::string::npos ? 0 : first_close + 1;
      if (start == std::string::npos) break;
      const size_t close = text.find(kClose, start);
      // An open tag without a close ends the walk; the lists made so far are kept and the rest
      // stays as it is.
      if (close == std::string::npos) break;
      const size_t item_end = text.find(kItemEnd, item_begin);
      if (item_end == std::string::npos)
        throw Failure(failure_number::kInvalidArgument, "loop block without \"[/qx:loop\"");

      Attributes a;
      a.keyword = keyword;
      a.role = role;
      read_attributes(text, close, a);
      keyword = a.keyword;
      role = a.role;
      // A count that is no number falls back to ten articles, whereas a bad row or title length
      // fails.
      if (!text::parse_number(a.count)) a.count = "10";

      // The initialiser goes by position: the condition is the separator interval and the role is
      // the separator itself.
      ListLayout layout{a.count,
                        text.substr(item_begin, item_end - item_begin),
                        text.substr(start, close + kClose.size() - start),
                        a.condition,
                        a.role,
                        a.row,
                        a.title_limit,
                        page.max_text};
      ListSpec spec;
      spec.kinds = a.kinds;
      spec.block_category = a.category;
      spec.page = page.page;
      spec.topic = page.next_page;
      spec.own_topic = page.own_topic;
      spec.listed_topic = page.listed_topic;
      spec.dates = a.dates;
      spec.override_chain = page.override_chain;
      spec.current_chain = page.current_chain;
      spec.keywords = a.keyword;
      // The search resumes inside the inserted list, so loop blocks that the items carry are
      // expanded too. A failed list gives "", which ends the loop with an empty page.
      text = pronews(desk, text, layout, spec);
      search = start + kStep;
    }
    result = std::move(text);
  });
  return result;
}

std::string crtemplet(publish::Desk& desk, std::string& templ, const PageInputs& page) {
  std::string result;
  publish::guarded(desk, "crtemplet", [&] {
    if (templ.empty()) return;
    // Normalising comes first, because the tags below and the block search match one spelling
    // only.
    templ = crul(templ);
    std::string text =
        text::replace_all(templ, "[qx:lastupdate]", general_date(desk.clock().now()));
    text = text::replace_all(text, "[qx:ascendpage]", page.ascend_page);
    text = text::replace_all(text, "[qx:nextpage]", page.next_page);
    // Page tags are filled before the lists, so they also work inside a block's attributes and
    // item template.
    result = convert(desk, text, page);
  });
  return result;
}

}  // namespace orvo::tmpl
