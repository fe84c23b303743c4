/*
 * Renders the articles of one loop block and puts the list into the page text. `pronews` works out
 * the count, cells and separators, runs the query, and for each row has `item_of` gather the
 * values and `crtag` fill the item template. The size is checked while the list grows and again
 * before the block is replaced, so an oversized page fails before it is put together. When the
 * desk collects dependencies, the articles shown and the list's membership are noted along the
 * way.
 */
#include "template/list_render.h"

#include <cmath>

#include "base/date_text.h"
#include "base/failure.h"
#include "base/text.h"
#include "base/utf8.h"
#include "publish/failures.h"
#include "site/site_paths.h"
#include "store/list_membership.h"
#include "store/settings.h"

namespace orvo::tmpl {

namespace {

using store::Value;

// Opens the first cell too, so the loop writes only the changes between cells and the last close.
constexpr const char* kTableOpen =
    "<TABLE border=0 cellPadding=0 cellSpacing=0 width='100%'><tr><td>";

bool has_text(const Value& v) {
  return !v.is_null() && !v.text().empty();
}

std::string two_digits(int n) {
  return (n < 10 ? "0" : "") + std::to_string(n);
}

// A title article stands for an outside page. The flag is stored as the form
// sent it: "True" marks one (a yes/no value -1 too); "false" or any other text does not.
bool is_headline(const Value& flag) {
  if (flag.is_integer()) return flag.integer() != 0;
  return text::iequals(text::trim(flag.text()), "true");
}

long whole_number(const std::string& s, const char* what) {
  const auto n = text::parse_number(s);
  if (!n)
    throw Failure(failure_number::kTypeMismatch,
                  std::string("Type mismatch: ") + what + " '" + s + "'");
  // Rounds down, so "10.7" counts as 10 and "0.5" as 0.
  return text::clamp_to_long(std::floor(*n));
}

// The values of the current row that `crtag` needs, with the list-wide ones.
ItemValues item_of(const store::Cursor& row, long title_limit, site::CategoryLookup& categories,
                   const std::string& root_url, const std::string& photo_news) {
  ItemValues item;
  Value title = row.field("Title");
  // The limit counts UTF-8 characters, not bytes, so a cut does not split one. The cut title also
  // stands in for a missing short title in `crtag`; a short title of its own is not cut.
  if (!title.is_null() && title_limit > 1 &&
      utf8::length(title.text()) > static_cast<size_t>(title_limit))
    title = Value(utf8::prefix(title.text(), static_cast<size_t>(title_limit)));
  item.title = title;
  // An article without a date keeps these values null, and `crtag` then leaves its date tags
  // standing.
  if (const Value date = row.field("InputDate"); !date.is_null()) {
    const auto parsed = parse_date_text(date.text());
    if (!parsed)
      throw Failure(failure_number::kTypeMismatch,
                    "Type mismatch: stored date '" + date.text() + "'");
    const LocalTime& t = parsed->time;
    item.year = Value(t.year), item.month = Value(t.month), item.day = Value(t.day);
    item.hour = Value(t.hour), item.minute = Value(t.minute), item.second = Value(t.second);
  }
  item.chain = row.field("CategoryID").text();
  item.date_path = row.field("DatePath").text();
  item.file_name = row.field("FileName").text();
  item.pic_depict = row.field("PicDepict");
  item.pic_path = row.field("PicPath");
  item.obj_url = row.field("ObjUrl");
  item.title_news = row.field("TitleNews");
  item.title_color = row.field("TitleColor");
  item.click = row.field("Click");
  const site::CategoryPage category = site::category_index_page(categories, root_url, item.chain);
  item.category_name = category.name;
  item.category_address = category.address;
  item.picture_marker = row.field("HasPicture").truth() ? photo_news : "";
  item.author = row.field("Author");
  item.editor = row.field("Editer");
  item.short_title = row.field("sTitle");
  item.short_title_color = row.field("sTitleColor");
  return item;
}

void check_page_size(size_t size, size_t max_text) {
  // A size equal to the limit passes. The message gives whole megabytes from 1 << 20 up and
  // kilobytes below, so the default limit reads "16 MB".
  if (size > max_text)
    throw Failure(failure_number::kOutOfMemory,
                  "Out of memory: the page's lists would make it larger than " +
                      (max_text >= (1u << 20) ? std::to_string(max_text >> 20) + " MB"
                                              : std::to_string(max_text >> 10) + " KB"));
}

// The size of `page_text` with every `block` in it replaced by `list`,
// counted only as far as `bound`.
size_t size_after(std::string_view page_text, std::string_view block, std::string_view list,
                  size_t bound) {
  size_t size = page_text.size();
  // Subtracting first cannot wrap below zero, as each block found is still counted in `size`. A
  // page of 1000 with two blocks of 100 and a list of 400 comes to 1600.
  for (size_t at = page_text.find(block); at != std::string_view::npos && size <= bound;
       at = page_text.find(block, at + block.size()))
    size = size - block.size() + list.size();
  return size;
}

// The sort columns of the row, as the list's order reads them.
std::string sort_key(const store::Cursor& row, bool by_clicks) {
  // The choice must match the order of the query, or the key of the last row would not mark where
  // the list ends.
  return store::list_membership::cutoff(row.field(by_clicks ? "Click" : "InputDate").text(),
                                        row.field("NewsID").text());
}

}  // namespace

std::string crtag(publish::Desk& desk, const std::string& item_template, const ItemValues& item,
                  site::CategoryLookup& categories, const std::string& root_url) {
  std::string out;
  publish::guarded(desk, "crtag", [&] {
    if (item_template.empty()) return;
    Value address;
    // A title article links to its stored outside address; any other gets the address of its own
    // page, built from chain, date path and file name.
    if (is_headline(item.title_news))
      address = item.obj_url;
    else
      address = Value(site::article_page_address(categories, root_url, item.chain, item.date_path,
                                                 item.file_name));
    out = item_template;
    // Each call searches the text as filled so far, so a tag inside a value put earlier is
    // replaced as well.
    const auto put = [&](std::string_view tag, const Value& v) {
      // An item without the tag is not copied (lists of thousands of items).
      if (!v.is_null() && out.find(tag) != std::string::npos)
        out = text::replace_all(out, tag, v.text());
    };
    const auto coloured = [](const Value& color, const Value& v) {
      return Value("<font color='" + color.text() + "'>" + v.text() + "</font>");
    };
    const Value short_title = item.short_title.is_null() ? item.title : item.short_title;
    put("[qx:title]", has_text(item.title_color) && !item.title.is_null()
                          ? coloured(item.title_color, item.title)
                          : item.title);
    // A coloured short title goes in here and uses up the tags, so the plain one near the end
    // finds none. Without a colour the later call does the work.
    if (has_text(item.short_title_color) && !short_title.is_null())
      put("[qx:stitle]", coloured(item.short_title_color, short_title));
    put("[qx:newspath]", address);
    put("[qx:year]", item.year);
    const auto put_two = [&](std::string_view tag, const Value& v) {
      // Pads 5 to "05"; a null is handed on unchanged so that `put` skips it.
      put(tag, v.is_null() ? v : Value(two_digits(static_cast<int>(v.integer()))));
    };
    put_two("[qx:month]", item.month);
    put_two("[qx:day]", item.day);
    put_two("[qx:hour]", item.hour);
    put_two("[qx:minute]", item.minute);
    put_two("[qx:second]", item.second);
    put("[qx:depict]", item.pic_depict);
    put("[qx:picpath]", item.pic_path);
    put("[qx:click]", item.click);
    put("[qx:categoryname]", Value(item.category_name));
    put("[qx:categorypath]", Value(item.category_address));
    put("[qx:picsign]", Value(item.picture_marker));
    put("[qx:author]", item.author);
    put("[qx:editer]", item.editor);
    put("[qx:stitle]", short_title);
    // An empty item template has returned before this, so it gives "" without a line end.
    out += "\r\n";
  });
  return out;
}

std::string pronews(publish::Desk& desk, const std::string& page_text, const ListLayout& layout,
                    const ListSpec& spec) {
  std::string result;
  publish::guarded(desk, "pronews", [&] {
    long count = whole_number(layout.count, "article count");
    const long cells = layout.cells;
    // A table lowers the count to a multiple of its cells: 10 articles in 3 cells make 3 per cell
    // and 9 in all.
    const long per_cell = cells > 1 ? count / cells : 0;
    if (cells > 1) count -= count % cells;
    const long every = layout.separator_every.empty()
                           ? 0
                           : whole_number(layout.separator_every, "separator interval");
    // An interval that rounds down to 0 is refused before `k % every` would divide by it; an empty
    // one means no separators.
    if (!layout.separator_every.empty() && every == 0)
      throw Failure(failure_number::kInvalidArgument, "Division by zero: separator interval 0");

    ListSpec limited = spec;
    // The query asks for no more rows than the loop can show. A negative count becomes 0, because
    // -1 would mean all rows.
    limited.limit = std::max(0L, count);
    // The selection is kept apart from the statement because the dependency entry below needs its
    // text as well.
    const store::article_lists::Selection selection = list_selection(desk, limited);
    const ListQuery query = store::article_lists::list(desk.db().dialect(), selection);
    store::Cursor rows = desk.db().query(query.sql, query.params);
    const std::string photo_news = store::settings::photo_news(desk.db()).field("PhotoNews").text();
    const std::string root_url = desk.root_url();
    site::CategoryLookup categories(desk.db());

    std::vector<store::page_deps::Dep>* deps = desk.deps();
    // Relies on kinds in lower case, the form `crul` leaves them in, to agree with the order
    // chosen by `list_selection`.
    const bool by_clicks = spec.kinds.find("hotnews") != std::string::npos;
    std::string last_key;
    long listed = 0;
    std::string out = cells > 1 ? kTableOpen : "";
    for (long k = 1; k <= count && !rows.eof(); ++k, rows.next()) {
      if (deps) {
        last_key = sort_key(rows, by_clicks);
        deps->push_back({"shows", rows.field("NewsID").text()});
      }
      listed = k;
      out += crtag(desk, layout.item_template,
                   item_of(rows, layout.title_limit, categories, root_url, photo_news), categories,
                   root_url);
      // No separator follows the item at `count`: with 10 articles and an interval of 5, one
      // stands after the fifth and none after the tenth.
      if (every != 0 && k % every == 0 && k != count) out += layout.separator;
      // Nine articles in three cells start a new cell after the third and the sixth; the ninth
      // only closes the last.
      if (per_cell > 0 && k % per_cell == 0) out += k == count ? "</td>" : "</td><td>";
      // Checked after each item, so the list stops soon after passing the limit and not only when
      // it is complete.
      check_page_size(out.size(), layout.max_text);
    }
    if (cells > 1) out += "</tr></table>";
    const std::string list = "<!--Content Start-->" + out + "<!--Content End-->";
    // The block may occur several times and each copy receives the whole list, so the list's own
    // size is not enough to judge the page.
    check_page_size(size_after(page_text, layout.block_text, list, layout.max_text),
                    layout.max_text);
    result = text::replace_all(page_text, layout.block_text, list);
    // A list that is not full shows every row it may: any new one changes it.
    if (deps) {
      const store::list_membership::ListText text = store::list_membership::text(selection);
      // A full list carries the sort key of its last row; 7 rows for a count of 10 leave the key
      // empty.
      deps->push_back(
          {"list@" + text.head, text.body, listed == count && count > 0 ? last_key : ""});
    }
  });
  return result;
}

}  // namespace orvo::tmpl
