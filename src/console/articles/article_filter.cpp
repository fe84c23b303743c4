#include "console/articles/article_filter.h"

#include <algorithm>

#include "base/date_text.h"
#include "base/text.h"

namespace orvo::console {

namespace {

class Conditions {
 public:
  void add(const std::string& sql, store::Params params = {}) {
    where_ += " AND " + sql;
    for (store::Value& p : params) params_.push_back(std::move(p));
  }
  ArticleQuery done(bool bad_dates) { return {where_, std::move(params_), bad_dates}; }

 private:
  std::string where_ = "1 = 1";
  store::Params params_;
};

// The stored form of a date bound; nullopt when `typed` is no date.
std::optional<std::string> bound(const std::string& typed, bool end_of_day) {
  const auto date = parse_date_text(typed);
  if (!date) return std::nullopt;
  LocalTime t = date->time;
  if (!date->has_time && end_of_day) {
    t.hour = 23;
    t.minute = 59;
    t.second = 59;
  }
  return general_date(t);
}

std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  for (const std::string& part : text::split(text, ' ')) {
    const std::string_view word = text::trim(part);
    if (!word.empty()) words.emplace_back(word);
  }
  return words;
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
  f.page = page && *page > 1 ? static_cast<long>(std::min<long long>(*page, 1L << 30)) : 1;
  return f;
}

ArticleQuery article_query(const ArticleFilter& f, const store::Dialect& dialect) {
  Conditions where;
  const std::string like(dialect.like());
  if (!f.chain.empty()) {
    // Sub-category chains begin with the chain and a ","; they sort between
    // "c," and "c-" ("-" follows ","), a range an index can seek.
    if (f.with_subcategories)
      where.add("(CategoryID = ? OR (CategoryID >= ? AND CategoryID < ?))",
                {f.chain, f.chain + ",", f.chain + "-"});
    else
      where.add("CategoryID = ?", {f.chain});
  }
  if (f.state == ArticleFilter::State::kApproved) where.add("Auditing <> 0");
  if (f.state == ArticleFilter::State::kPending) where.add("(Auditing = 0 OR Auditing IS NULL)");
  for (const std::string& word : words_of(f.search)) {
    const std::string pattern = store::like_containing(word);
    where.add("(Title " + like + " ? ESCAPE '\\' OR Keyword " + like + " ? ESCAPE '\\')",
              {pattern, pattern});
  }
  if (!f.author.empty())
    where.add("Author " + like + " ? ESCAPE '\\'", {store::like_containing(f.author)});
  bool bad_dates = false;
  const auto add_bound = [&](const std::string& typed, bool end, const char* sql) {
    if (typed.empty()) return;
    if (const auto b = bound(typed, end))
      where.add(sql, {*b});
    else
      bad_dates = true;
  };
  add_bound(f.from, false, "InputDate >= ?");
  add_bound(f.to, true, "InputDate <= ?");
  return where.done(bad_dates);
}

ArticlePage list_articles(store::Database& db, const ArticleFilter& filter, long per_page) {
  const ArticleQuery q = article_query(filter, db.dialect());
  ArticlePage page;
  page.bad_dates = q.bad_dates;
  page.total = static_cast<long>(
      db.query("SELECT count(*) FROM News WHERE " + q.where, q.params).field(0).integer());
  page.pages = std::max(1L, (page.total + per_page - 1) / per_page);
  page.page = std::clamp(filter.page, 1L, page.pages);
  store::Params params = q.params;
  params.emplace_back(static_cast<std::int64_t>(per_page));
  params.emplace_back(static_cast<std::int64_t>((page.page - 1) * per_page));
  for (store::Cursor c =
           db.query("SELECT NewsID, CategoryID, Title, InputDate, Author, Auditing, PageNo, Click, "
                    "DatePath, FileName, (SELECT count(*) FROM Review WHERE Review.NewsID = "
                    "CAST(News.NewsID AS TEXT)) AS Reviews FROM News WHERE " +
                        q.where + " ORDER BY InputDate DESC, NewsID DESC LIMIT ? OFFSET ?",
                    params);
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
