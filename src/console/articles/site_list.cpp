/*
 * Reads the list's request fields into a filter, then fetches one page of rows for it. The filter
 * step replaces unknown names with defaults and keeps the page at 1 or more, which list_site
 * relies on for its offset. The names of columns and states are mapped in both directions here, so
 * a name written from a filter reads back as the same choice.
 */
#include "console/articles/site_list.h"

#include <algorithm>

#include "base/text.h"

namespace orvo::console {

namespace {

using Column = SiteListFilter::Column;
using Shown = SiteListFilter::Shown;

// Order matters: shown_name takes the first entry for a state, so "approved" is read as kPublished
// but written back as "published". The last two entries are accepted on input only.
constexpr struct {
  const char* name;
  Shown shown;
} kShownNames[] = {{"draft", Shown::kDraft},         {"review", Shown::kReview},
                   {"scheduled", Shown::kScheduled}, {"published", Shown::kPublished},
                   {"withdrawn", Shown::kWithdrawn}, {"approved", Shown::kPublished},
                   {"pending", Shown::kWithdrawn}};

Column column_of(const std::string& name) {
  for (const Column c : sort_columns())
    if (name == sort_name(c)) return c;
  return Column::kDate;
}

Shown shown_of(const std::string& name) {
  for (const auto& s : kShownNames)
    if (name == s.name) return s.shown;
  return Shown::kAll;
}

// The sign of ItemID is flipped for a draft, so a draft's -12 becomes "12"; an article's id stays
// as it is. Read `id` together with `draft`.
SiteListRow row_of(store::Cursor& c) {
  SiteListRow row;
  row.draft = c.field("IsDraft").integer() != 0;
  const long long id = c.field("ItemID").integer();
  row.id = std::to_string(row.draft ? -id : id);
  row.chain = c.field("CategoryID").text();
  row.title = c.field("Title").text();
  row.writer = c.field("Writer").text();
  row.date = c.field("ShownAt").text();
  row.changed_by = c.field("ChangedBy").text();
  row.changed_at = c.field("ChangedAt").text();
  if (row.draft)
    row.state = c.field("DraftState").text();
  else
    row.state = c.field("StateRank").truth() ? "published" : "withdrawn";
  row.publish_at = c.field("PublishAt").text();
  row.date_path = c.field("DatePath").text();
  row.file_name = c.field("FileName").text();
  return row;
}

}  // namespace

// column_of searches this list, so a column left out of it cannot be chosen by name and falls back
// to kDate.
const std::vector<Column>& sort_columns() {
  static const std::vector<Column> columns = {Column::kTitle, Column::kCategory,
                                              Column::kState, Column::kAuthor,
                                              Column::kDate,  Column::kChangedBy};
  return columns;
}

const char* sort_name(Column column) {
  switch (column) {
    case Column::kTitle:
      return "title";
    case Column::kCategory:
      return "category";
    case Column::kState:
      return "state";
    case Column::kAuthor:
      return "author";
    case Column::kChangedBy:
      return "changed";
    case Column::kDate:
      break;
  }
  return "date";
}

// kAll has no entry and gives "", which shown_of turns back into kAll.
const char* shown_name(Shown shown) {
  for (const auto& s : kShownNames)
    if (s.shown == shown) return s.name;
  return "";
}

SiteListFilter site_list_filter_of(const host::Request& fields) {
  SiteListFilter f;
  f.sort = column_of(text::to_lower(fields.value("sort")));
  f.descending = text::to_lower(fields.value("dir")) != "asc";
  f.shown = shown_of(text::to_lower(fields.value("State")));
  f.search = std::string(text::trim(fields.value("q")));
  const auto page = text::parse_integer(fields.value("Page"));
  // Text that is no number, 0 and negatives give page 1; the upper bound keeps the cast within a
  // 32-bit long.
  f.page = page && *page > 1 ? static_cast<long>(std::min<long long>(*page, 1L << 30)) : 1;
  return f;
}

// With per_page 20, page 3 asks for 21 rows from offset 40.
SiteListPage list_site(store::Database& db, const SiteListFilter& filter, long per_page) {
  store::newsroom_list::Query q;
  q.sort = filter.sort;
  q.descending = filter.descending;
  q.shown = filter.shown;
  q.words = text::words(filter.search);
  SiteListPage page;
  page.page = filter.page;
  // One row more than shown says whether a next page follows, without
  // counting every article.
  for (store::Cursor c =
           store::newsroom_list::page(db, q, static_cast<std::int64_t>(per_page + 1),
                                      static_cast<std::int64_t>((filter.page - 1) * per_page));
       !c.eof(); c.next()) {
    // Tested before the row is added, so the extra row sets has_next and is dropped.
    if (static_cast<long>(page.rows.size()) == per_page) {
      page.has_next = true;
      break;
    }
    page.rows.push_back(row_of(c));
  }
  return page;
}

}  // namespace orvo::console
