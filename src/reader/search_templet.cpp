/*
 * Fills a search templet, the site's own or the built-in one, by replacing its "[qx:name]" tags.
 * The part between the loop tags is repeated for each result with that result's values, while the
 * text around it gets the page's values.
 */
#include "reader/search_templet.h"

#include "base/text.h"
#include "reader/render.h"

namespace orvo::reader {

namespace {

constexpr std::string_view kOpen = "[qx:";
constexpr std::string_view kLoop = "[qx:loop]";
constexpr std::string_view kLoopEnd = "[/qx:loop]";

// Each "[qx:name]" whose name `values` knows, replaced in one scan.
std::string fill(std::string_view text, const TagValues& values) {
  // Tags are found in the lower-case copy, so "[QX:Title]" works too, but text is copied from the
  // original at the same offsets.
  const std::string lower = text::to_lower(text);
  std::string out;
  size_t at = 0;
  for (size_t open = lower.find(kOpen); open != std::string::npos;
       open = lower.find(kOpen, open + 1)) {
    const size_t close = lower.find(']', open);
    if (close == std::string::npos) break;
    const auto found = values.find(
        std::string_view(lower).substr(open + kOpen.size(), close - open - kOpen.size()));
    // An unknown tag stays as written. The search resumes just after its "[", so in
    // "[qx:[qx:title]" the inner tag is still filled.
    if (found == values.end()) continue;
    out += text.substr(at, open - at);
    out += found->second;
    at = close + 1;
    // The scan goes on behind the tag and never enters the inserted value, so a keyword typed as
    // "[qx:message]" appears literally.
    open = close;
  }
  return out + std::string(text.substr(at));
}

}  // namespace

std::string default_search_templet(const Texts& texts) {
  // The keyword tag goes into the title as it stands: it is filled in later.
  return render("search_templet", View()
                                      .set("title", texts(Message{"SearchTitle", "[qx:keyword]"}))
                                      .set("lang", texts.language())
                                      .set("t", texts.view()));
}

std::string fill_search_templet(std::string_view templ, const TagValues& page,
                                const std::vector<TagValues>& items) {
  const std::string lower = text::to_lower(templ);
  const size_t open = lower.find(kLoop);
  const size_t close = open == std::string::npos ? open : lower.find(kLoopEnd, open);
  // Without a complete loop pair the whole templet is filled once with the page's values and no
  // results are listed.
  if (close == std::string::npos) return fill(templ, page);
  const std::string_view item = templ.substr(open + kLoop.size(), close - open - kLoop.size());
  std::string list;
  for (const TagValues& values : items) list += fill(item, values);
  return fill(templ.substr(0, open), page) + list +
         fill(templ.substr(close + kLoopEnd.size()), page);
}

}  // namespace orvo::reader
