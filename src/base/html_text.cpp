#include "base/html_text.h"

#include <array>
#include <utility>

#include "base/text.h"

namespace orvo::text {

namespace {

bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Where the run of characters from `i` that `plain` takes ends
// (find_first_of asks its set once for each character).
template <class Plain>
size_t run_end(std::string_view s, size_t i, Plain plain) {
  while (i < s.size() && plain(s[i])) ++i;
  return i;
}

// Tags dropped, each '>' leaving a space (one outside a tag stays, too).
// Copied a run at a time: a feed reads twenty whole article bodies.
std::string without_tags(std::string_view html) {
  std::string out;
  out.reserve(html.size() + html.size() / 8);
  for (size_t i = 0; i < html.size();) {
    const size_t end = run_end(html, i, [](char c) { return c != '<' && c != '>'; });
    out.append(html.substr(i, end - i));
    if (end == html.size()) break;
    if (html[end] == '>') {
      out += "> ";
      i = end + 1;
      continue;
    }
    const size_t close = html.find('>', end);
    if (close == std::string_view::npos) break;
    out += ' ';
    i = close + 1;
  }
  return out;
}

// The entity that starts `s`, if any, and the character it stands for. No
// entity holds '&' or ';' inside, so no two overlap and one pass reads them
// all; the '&' of "&amp;" is not read again.
std::pair<size_t, char> entity_at(std::string_view s) {
  static constexpr std::array<std::pair<std::string_view, char>, 6> kEntities{{{"&nbsp;", ' '},
                                                                               {"&lt;", '<'},
                                                                               {"&gt;", '>'},
                                                                               {"&quot;", '"'},
                                                                               {"&#39;", '\''},
                                                                               {"&amp;", '&'}}};
  for (const auto& [entity, character] : kEntities)
    if (s.starts_with(entity)) return {entity.size(), character};
  return {0, '\0'};
}

}  // namespace

// One pass over the text without tags reads the entities and makes the runs
// of white space one space, copying what lies between a run at a time: the
// whole body of each of a feed's twenty articles went through seven copies,
// a character at a time, before.
std::string text_of_html(std::string_view html) {
  const std::string plain = without_tags(html);
  const std::string_view s = plain;
  std::string collapsed;
  collapsed.reserve(s.size());
  const auto add = [&](char c) {
    if (!blank(c))
      collapsed += c;
    else if (!collapsed.empty() && collapsed.back() != ' ')
      collapsed += ' ';
  };
  for (size_t i = 0; i < s.size();) {
    const size_t end = run_end(s, i, [](char c) { return c != '&' && !blank(c); });
    collapsed.append(s.substr(i, end - i));
    if (end == s.size()) break;
    const auto [size, character] =
        s[end] == '&' ? entity_at(s.substr(end)) : std::pair<size_t, char>{0, '\0'};
    add(size > 0 ? character : s[end]);
    i = end + (size > 0 ? size : 1);
  }
  return std::string(trim(collapsed));
}

}  // namespace orvo::text
