// The rendered list of one loop block: its articles through the item
// template, as a plain run or a one-row table, with separators, between the
// "<!--Content Start-->" and "<!--Content End-->" comments.
#pragma once

#include <string>

#include "publish/desk.h"
#include "site/addresses.h"
#include "store/value.h"
#include "template/list_query.h"

namespace orvo::tmpl {

// The most text a page may grow to through its lists. Items that carry loop
// blocks of their own multiply the page with every block expanded; it stops
// here with a failure line instead of taking all memory.
inline constexpr size_t kMaxPageText = 16u << 20;

struct ListLayout {
  std::string count;  // "qx:newscount=", a number
  std::string item_template;
  std::string block_text;          // the whole block, replaced in the page text
  std::string separator_every;     // "qx:condition=": a separator after every k-th item, or ""
  std::string separator;           // "qx:role="
  long cells = 0;                  // "qx:row=": cells across; 1 or less is no table
  long title_limit = 0;            // "qx:titlenum=": longest title shown; 1 or less is no limit
  size_t max_text = kMaxPageText;  // the most text the page may grow to
};

// `page_text` with every occurrence of the block replaced by its list; "" after
// reporting a failure, among them a page that would grow past `layout.max_text`.
std::string pronews(publish::Desk& desk, const std::string& page_text, const ListLayout& layout,
                    const ListSpec& spec);

// One article as `crtag` sees it; null values leave their tags in place.
struct ItemValues {
  store::Value title;  // the shown title
  store::Value year, month, day, hour, minute, second;
  std::string chain, date_path, file_name;
  store::Value pic_depict, pic_path, obj_url, title_news, title_color, click;
  std::string category_name, category_address, picture_marker;
  store::Value author, editor, short_title, short_title_color;
};

// The item template with the article's tags replaced, followed by CRLF.
// Works out the article's address; `root_url` is the site root URL.
std::string crtag(publish::Desk& desk, const std::string& item_template, const ItemValues& item,
                  site::CategoryLookup& categories, const std::string& root_url);

}  // namespace orvo::tmpl
