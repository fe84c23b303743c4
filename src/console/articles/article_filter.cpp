/*
 * Takes a list request to a page of rows in three steps: filter_of reads the fields, article_query
 * turns them into store conditions, and list_articles runs those. The matches are counted before
 * rows are read, because the count decides which page numbers exist. The filter keeps dates as
 * typed; they are parsed only when the query is built.
 */
#include "console/articles/article_filter.h"

#include <algorithm>

#include "base/date_text.h"
#include "base/text.h"

namespace orvo::console {

namespace {

// The stored form of a date bound; nullopt when `typed` is no date.
std::optional<std::string> bound(const std::string& typed, bool end_of_day) {
  const auto date = parse_date_text(typed);
  if (!date) return std::nullopt;
  LocalTime t = date->time;
  // Only an upper bound typed without a time moves to 23:59:59; a lower bound, or a time that was
  // typed, stays as parsed.
  if (!date->has_time && end_of_day) {
    t.hour = 23;
    t.minute = 59;
    t.second = 59;
  }
  return general_date(t);
}

}  // namespace

ArticleFilter filter_of(const host::Request& fields) {
  ArticleFilter f;
  f.chain = std::string(text::trim(fields.value("CategoryID")));
  f.with_subcategories = fields.value("Sub") == "1";
  const std::string state = text::to_lower(fields.value("State"));
  f.state = state == "approved"  ? ArticleFilter::State::kApproved
            : state == "pending" ? ArticleFilter::State::kPending
                                 : ArticleFilter::State::kAll;
  f.search = std::string(text::trim(fields.value("q")));
  f.author = std::string(text::trim(fields.value("Author")));
  f.from = std::string(text::trim(fields.value("From")));
  f.to = std::string(text::trim(fields.value("To")));
  const auto page = text::parse_integer(fields.value("Page"));
  // A missing, malformed, zero or negative page becomes 1. The cap of 2^30 is applied before the
  // cast, so the value fits even a 32-bit long.
  f.page = page && *page > 1 ? static_cast<long>(std::min<long long>(*page, 1L << 30)) : 1;
  return f;
}

ArticleQuery article_query(const ArticleFilter& f) {
  ArticleQuery q;
  q.filter.chain = f.chain;
  q.filter.with_subcategories = f.with_subcategories;
  q.filter.state = f.state;
  q.filter.words = text::words(f.search);
  q.filter.author = f.author;
  const auto add_bound = [&](const std::string& typed, bool end, std::optional<std::string>& to) {
    // An empty bound is simply no condition; only text that fails to parse sets bad_dates.
    if (typed.empty()) return;
    to = bound(typed, end);
    if (!to) q.bad_dates = true;
  };
  add_bound(f.from, false, q.filter.from);
  add_bound(f.to, true, q.filter.to);
  return q;
}

ArticlePage list_articles(store::Database& db, const ArticleFilter& filter, long per_page) {
  const ArticleQuery q = article_query(filter);
  ArticlePage page;
  page.bad_dates = q.bad_dates;
  page.total = static_cast<long>(store::articles::count_filtered(db, q.filter).field(0).integer());
  // Rounds up: 61 matches at 30 a page give (61 + 29) / 30 = 3. No matches still give one page,
  // which keeps the clamp's range valid; per_page must be above zero.
  page.pages = std::max(1L, (page.total + per_page - 1) / per_page);
  // A request past the end shows the last page: page 9 of 3 becomes 3, and its rows start at
  // offset 60.
  page.page = std::clamp(filter.page, 1L, page.pages);
  for (store::Cursor c =
           store::articles::filtered(db, q.filter, static_cast<std::int64_t>(per_page),
                                     static_cast<std::int64_t>((page.page - 1) * per_page));
       !c.eof(); c.next()) {
    ArticleRow row;
    row.news_id = c.field("NewsID").text();
    row.chain = c.field("CategoryID").text();
    row.title = c.field("Title").text();
    row.date = c.field("InputDate").text();
    row.author = c.field("Author").text();
    row.date_path = c.field("DatePath").text();
    row.file_name = c.field("FileName").text();
    row.approved = c.field("Auditing").truth();
    row.page_no = static_cast<long>(c.field("PageNo").integer());
    row.clicks = static_cast<long>(c.field("Click").integer());
    row.reviews = static_cast<long>(c.field("Reviews").integer());
    page.rows.push_back(std::move(row));
  }
  return page;
}

}  // namespace orvo::console
