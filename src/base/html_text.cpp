#include "base/html_text.h"

#include <utility>

#include "base/text.h"

namespace orvo::text {

std::string text_of_html(std::string_view html) {
  std::string out;
  bool in_tag = false;
  for (const char c : html) {
    if (c == '<') in_tag = true;
    if (!in_tag) out += c;
    if (c == '>') {
      in_tag = false;
      out += ' ';
    }
  }
  for (const auto& [entity, character] : {std::pair{"&nbsp;", " "},
                                          {"&lt;", "<"},
                                          {"&gt;", ">"},
                                          {"&quot;", "\""},
                                          {"&#39;", "'"},
                                          {"&amp;", "&"}})
    out = replace_all(out, entity, character);
  std::string collapsed;
  for (const char c : out) {
    const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    if (blank && (collapsed.empty() || collapsed.back() == ' ')) continue;
    collapsed += blank ? ' ' : c;
  }
  return std::string(trim(collapsed));
}

}  // namespace orvo::text
