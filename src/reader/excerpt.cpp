/*
 * Turns plain text into HTML search excerpts. `occurrences` finds the terms as byte ranges,
 * `excerpt_html` uses the first range to choose a window, and `marked_html` searches that window
 * again to mark it. Offsets always refer to the unescaped text, so escaping comes last.
 */
#include "reader/excerpt.h"

#include <algorithm>
#include <utility>

#include "base/text.h"
#include "base/utf8.h"

namespace orvo::reader {

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
// Characters shown before the first word found.
constexpr size_t kLeadIn = 40;

using Span = std::pair<size_t, size_t>;  // byte offsets [first, second)

// Where the terms occur in `text`, merged where they overlap, in order.
std::vector<Span> occurrences(std::string_view text, const std::vector<std::string>& terms) {
  const std::string lower = text::to_lower(text);
  std::vector<Span> spans;
  for (const std::string& term : terms) {
    const std::string t = text::to_lower(term);
    // An empty term would match at the same place forever, as the search advances by the term's
    // length.
    if (t.empty()) continue;
    for (size_t at = lower.find(t); at != std::string::npos; at = lower.find(t, at + t.size()))
      spans.emplace_back(at, at + t.size());
  }
  std::sort(spans.begin(), spans.end());
  std::vector<Span> merged;
  for (const Span& s : spans) {
    // Touching ranges join too. In "newsport", "news" is [0, 4) and "sport" is [3, 8), giving one
    // mark over [0, 8).
    if (!merged.empty() && s.first <= merged.back().second)
      merged.back().second = std::max(merged.back().second, s.second);
    else
      merged.push_back(s);
  }
  return merged;
}

}  // namespace

std::string marked_html(std::string_view text, const std::vector<std::string>& terms) {
  std::string out;
  size_t at = 0;
  for (const auto& [first, last] : occurrences(text, terms)) {
    // Escaping piece by piece keeps a term such as "amp" from matching inside an entity.
    out += text::escape_html(text.substr(at, first - at));
    out += "<mark>" + text::escape_html(text.substr(first, last - first)) + "</mark>";
    at = last;
  }
  return out + text::escape_html(text.substr(at));
}

std::string excerpt_html(std::string_view text, const std::vector<std::string>& terms,
                         size_t width) {
  const std::vector<Span> found = occurrences(text, terms);
  // Whole characters only: count back from the first match by code points.
  const size_t first_char = found.empty() ? 0 : utf8::length(text.substr(0, found.front().first));
  // A first match at character 100 starts the excerpt at 60; one at 40 or less starts it at 0,
  // without a leading ellipsis.
  const size_t start_char = first_char > kLeadIn ? first_char - kLeadIn : 0;
  const size_t start = utf8::offset_of(text, start_char);
  const std::string_view rest = text.substr(start);
  const size_t end = utf8::offset_of(rest, width);
  std::string out = start > 0 ? std::string(kEllipsis) : "";
  out += marked_html(rest.substr(0, end), terms);
  if (end < rest.size()) out += kEllipsis;
  return out;
}

}  // namespace orvo::reader
