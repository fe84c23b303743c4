// The article list of every category (NewsManage.asp without CategoryID):
// articles and the drafts not yet published, each with its state, sorted by
// a column and paged forwards and back.
//
// Query fields: sort (title, category, state, author, date, changed; else
// date), dir (asc, desc; else desc), State (draft, review, scheduled,
// published or approved, withdrawn or pending; else all), q (words that must
// each occur in the title or the keywords), Page (from 1).
#pragma once

#include <string>
#include <vector>

#include "host/web_host.h"
#include "store/database.h"
#include "store/newsroom_list.h"

namespace orvo::console {

struct SiteListFilter {
  using Column = store::newsroom_list::Column;
  using Shown = store::newsroom_list::Shown;
  Column sort = Column::kDate;
  bool descending = true;
  Shown shown = Shown::kAll;
  std::string search;
  long page = 1;
};

SiteListFilter site_list_filter_of(const host::Request& fields);

// The query field values of a sort column and of a state ("" for all).
const char* sort_name(SiteListFilter::Column column);
const char* shown_name(SiteListFilter::Shown shown);
// Every sort column, in the order the list shows them.
const std::vector<SiteListFilter::Column>& sort_columns();

struct SiteListRow {
  bool draft = false;
  std::string id;  // NewsID, or DraftID for a draft
  std::string chain, title, writer, date, changed_by, changed_at;
  std::string state;       // draft, review, scheduled, published or withdrawn
  std::string publish_at;  // of a scheduled draft
  std::string date_path, file_name;
};

struct SiteListPage {
  long page = 1;
  bool has_next = false;
  std::vector<SiteListRow> rows;
};

inline constexpr long kSiteListPageSize = 50;

SiteListPage list_site(store::Database& db, const SiteListFilter& filter,
                       long per_page = kSiteListPageSize);

}  // namespace orvo::console
