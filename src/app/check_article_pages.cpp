#include "app/check_article_pages.h"

#include <algorithm>
#include <unordered_map>

#include "base/text.h"
#include "pages/article_pages.h"
#include "pages/page_values.h"
#include "pages/review_pages.h"
#include "site/plain_name.h"
#include "store/articles.h"
#include "store/review_pages_queries.h"

namespace orvo::app::check {

namespace {

constexpr std::int64_t kBatch = 2000;

struct ArticleRow {
  std::int64_t id = 0;
  std::string chain;
  pages::Article article;
  long review_pages = 0;  // the highest PageNo of its shown reviews; 0 when none
};

// The pages one article should have, each noted as owned and, when absent,
// as a problem to repair.
void check_one(pages::PageValues& values, const SiteModel& model, const SiteFiles& files,
               const ArticleRow& row, OwnedPages& owned, Findings& findings) {
  const std::string subject = "NewsID=" + std::to_string(row.id);
  const auto category = model.by_chain.find(row.chain);
  if (category == model.by_chain.end()) {
    findings.add("no-category", subject + " CategoryID=" + row.chain);
    return;
  }
  const CheckedCategory& c = category->second;
  if (!c.unusable.empty()) return;  // named once, by the category pages' check
  const pages::Article& a = row.article;
  if (!site::plain_name(a.date_path) || !site::plain_name(a.file_name) ||
      !site::plain_name(c.ext)) {
    findings.add("unusable-name",
                 subject + " DatePath=" + a.date_path + " FileName=" + a.file_name);
    return;
  }
  std::vector<std::string> bodies;
  try {
    bodies = pages::stored_pages(values, a);
  } catch (const std::exception& e) {
    findings.add("cannot-split", subject + " (" + std::string(e.what()) + ")");
    return;
  }
  const std::string folder = c.folder + a.date_path + "/";
  for (long n = 1; n <= static_cast<long>(bodies.size()); ++n) {
    const std::string rel = folder + pages::article_page_file_name(a.file_name, n, c.ext);
    owned.files.insert(rel);
    if (files.files.contains(rel)) continue;
    findings.add("missing-page", subject, rel);
    findings.article_pages[row.id] += "1";
  }
  for (long n = 1; n <= std::max(1L, row.review_pages); ++n) {
    const std::string review = folder + pages::review_page_file_name(a.file_name, n, c.ext);
    if (files.files.contains(review)) continue;
    findings.add("missing-review-page", subject, review);
    if (n == 1)
      findings.article_pages[row.id] += "5";
    else
      findings.review_pages[row.id].push_back(n);
  }
}

// The review pages of each article with shown reviews, as the review
// script writes them: one per PageNo of its reviews.
std::unordered_map<std::int64_t, long> review_page_counts(store::Database& db) {
  std::unordered_map<std::int64_t, long> counts;
  for (store::Cursor c = store::review_pages_queries::shown_pages(db); !c.eof(); c.next())
    // Review.NewsID is a text column: read as text on either engine.
    if (const auto id = text::parse_integer(c.field(0).text()); id && !c.field(1).is_null())
      counts[*id] = static_cast<long>(c.field(1).integer());
  return counts;
}

}  // namespace

OwnedPages check_article_pages(publish::Desk& desk, const SiteModel& model, const SiteFiles& files,
                               Findings& findings) {
  pages::PageValues values(desk);
  // Read before the walk of the rows: the split needs it and the rows' read
  // holds the connection.
  values.word_size();
  const std::unordered_map<std::int64_t, long> reviews = review_page_counts(desk.db());
  OwnedPages owned;
  // In batches by key: a PostgreSQL result is held whole, and a whole
  // site's bodies would be hundreds of megabytes.
  std::int64_t after = 0;
  for (bool more = true; more;) {
    std::vector<ArticleRow> rows;
    for (store::Cursor c =
             desk.db().query(std::string("SELECT CategoryID, ") + store::articles::kJobColumns +
                                 " FROM News WHERE NewsID > ? ORDER BY NewsID LIMIT ?",
                             {after, kBatch});
         !c.eof(); c.next()) {
      ArticleRow& row = rows.emplace_back();
      row.id = c.field("NewsID").integer();
      row.chain = c.field("CategoryID").text();
      row.article = pages::article_of_row(c);
      if (const auto r = reviews.find(row.id); r != reviews.end()) row.review_pages = r->second;
    }
    more = static_cast<std::int64_t>(rows.size()) == kBatch;
    if (!rows.empty()) after = rows.back().id;
    for (const ArticleRow& row : rows) check_one(values, model, files, row, owned, findings);
    findings.articles += static_cast<long>(rows.size());
  }
  return owned;
}

bool owned_review_page(const std::string& rel, const std::string& ext, const OwnedPages& owned) {
  const size_t slash = rel.rfind('/');
  const std::string folder = rel.substr(0, slash + 1), name = rel.substr(slash + 1);
  const std::string tail = "." + ext;
  if (!name.starts_with("qx-") || !name.ends_with(tail)) return false;
  const std::string stem = name.substr(3, name.size() - 3 - tail.size());
  const size_t dash = stem.rfind('-');
  if (dash == std::string::npos || dash + 1 == stem.size() ||
      stem.find_first_not_of("0123456789", dash + 1) != std::string::npos)
    return false;
  return owned.files.contains(folder + pages::article_page_file_name(stem.substr(0, dash), 1, ext));
}

}  // namespace orvo::app::check
