/*
 * Turns the lists from `allow_lists` into one JSON object, each list an array of strings in its
 * own order under a fixed key.
 */
#include "news/html_allow_json.h"

#include <string_view>
#include <vector>

#include "base/json_text.h"
#include "news/html_allow.h"

namespace orvo::news {

namespace {

// Appends one `"key":[...]` member; the caller writes the braces and the commas between members.
// An empty list gives [].
void append_list(std::string& out, std::string_view key,
                 const std::vector<std::string_view>& names) {
  out += text::json_string(key);
  out += ":[";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ',';
    out += text::json_string(names[i]);
  }
  out += ']';
}

}  // namespace

std::string allow_list_json() {
  const AllowLists lists = allow_lists();
  std::string out = "{";
  append_list(out, "keep", lists.kept);
  out += ',';
  append_list(out, "drop", lists.dropped);
  out += ',';
  append_list(out, "attributes", lists.attributes);
  out += ',';
  append_list(out, "addresses", lists.address_attributes);
  out += '}';
  return out;
}

}  // namespace orvo::news
