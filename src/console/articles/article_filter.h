// The article list's filters and paging: what the list's query fields ask
// for, the condition that selects it from `News`, and one page of the result.
//
// Query fields: CategoryID (a chain; "" for every category), Sub ("1": with
// the sub-categories' articles), State ("approved", "pending", else all),
// q (words that must each occur in the title or the keywords), Author (a
// part of the author's name), From and To (dates; a bound without a time of
// day covers its whole day), Page (from 1).
#pragma once

#include <string>
#include <vector>

#include "host/web_host.h"
#include "store/articles.h"
#include "store/database.h"

namespace orvo::console {

struct ArticleFilter {
  using State = store::articles::ListFilter::State;
  std::string chain;
  bool with_subcategories = false;
  State state = State::kAll;
  std::string search;
  std::string author;
  std::string from, to;  // as typed
  long page = 1;
};

ArticleFilter filter_of(const host::Request& fields);

// What the store selects for the filter. A date bound that is no date is
// left out, and `bad_dates` says so.
struct ArticleQuery {
  store::articles::ListFilter filter;
  bool bad_dates = false;
};
ArticleQuery article_query(const ArticleFilter& filter);

struct ArticleRow {
  std::string news_id, chain, title, date, author, date_path, file_name;
  bool approved = false;
  long page_no = 0, clicks = 0, reviews = 0;
};

struct ArticlePage {
  long total = 0;  // articles that match
  long page = 1;   // the page shown, within 1..pages
  long pages = 1;
  bool bad_dates = false;
  std::vector<ArticleRow> rows;  // newest first
};

inline constexpr long kArticlesPerPage = 30;

ArticlePage list_articles(store::Database& db, const ArticleFilter& filter,
                          long per_page = kArticlesPerPage);

}  // namespace orvo::console
