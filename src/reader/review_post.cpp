#include "reader/review_post.h"

#include "base/text.h"
#include "base/utf8.h"
#include "pages/review_pages.h"
#include "publish/changed_pages.h"
#include "reader/notice_page.h"
#include "site/plain_name.h"
#include "site/site_paths.h"
#include "store/keyed_lock.h"
#include "store/reviews.h"

namespace orvo::reader {

namespace {

using Article = store::ReviewedArticle;

std::optional<Article> approved_article(store::Database& db, const std::string& news_id) {
  const auto id = text::parse_integer(news_id);
  if (!id || *id < 1) return std::nullopt;
  return store::approved_article(db, *id);
}

// At most one of the two flags is set, and `page` is 1 or more only when neither is.
struct Stored {
  bool refused = false;  // the address has sent its share of reviews this minute
  bool held = false;     // waits for approval, on no page yet
  long page = 0;         // the review page it lands on
};

// Under the address's lock and the article's reviews' lock, so two reviews
// never count the same rows: neither both pass the address's share nor both
// take the same place on a page. The time is read under them too: one read
// before would let a review that waited count against a later one.
Stored store_review(store::Database& db, const Article& a, const ReviewFields& f,
                    const std::string& address, const Clock& clock) {
  store::lock_key(db, "review-address", address);
  store::lock_key(db, "reviews", std::to_string(a.id));
  const LocalTime now = clock.now();
  const std::string since = general_date(seconds_later(now, -60));
  if (store::reviews_from_address(db, address, since, kReviewsPerMinute) >= kReviewsPerMinute)
    return {.refused = true};
  const store::ReviewSettings settings = store::review_settings(db);
  Stored stored{.held = settings.held};
  // A held review gets its page number when it is approved.
  if (!settings.held) stored.page = store::shown_reviews(db, a.id) / settings.per_page + 1;
  store::insert_review(db, {.news_id = a.id,
                            .page = stored.page,
                            .name = f.name,
                            .content = f.content,
                            .address = address,
                            .input_date = general_date(now),
                            .approved = !settings.held});
  return stored;
}

}  // namespace

std::optional<Message> review_fields_problem(const ReviewFields& f) {
  if (text::trim(f.content).empty()) return Message{"ReviewEmpty", ""};
  if (utf8::length(f.name) > kLongestReviewName)
    return Message{"NameTooLong", std::to_string(kLongestReviewName)};
  if (utf8::length(f.content) > kLongestReview)
    return Message{"ReviewTooLong", std::to_string(kLongestReview)};
  return std::nullopt;
}

host::SiteAnswer add_review(ScriptRun& run) {
  const Texts& t = run.texts();
  const std::string refused_title = t("ReviewRefused");
  if (run.request().method != "POST")
    return notice_page(t, 405, refused_title, t("ReviewByForm"), "");
  const ReviewFields fields{run.fields().value("NewsID"), run.fields().value("ReviewName"),
                            run.fields().value("ReviewContent")};
  const std::optional<Article> article = approved_article(run.db(), fields.news_id);
  if (!article) return notice_page(t, 404, refused_title, t("NoSuchArticle"), "");
  // Every name of the page's path is checked before anything is stored.
  const site::CategoryFolder folder =
      site::category_folder(run.db(), site::split_chain(article->chain));
  const std::string article_folder =
      run.site_url() + folder.url + site::checked(article->date_path, "DatePath") + "/";
  const std::string article_page =
      article_folder + site::checked(article->file_name, "FileName") + "." + folder.ext;
  if (const auto problem = review_fields_problem(fields))
    return notice_page(t, 400, refused_title, t(*problem), article_page);

  Stored stored;
  run.db().transaction([&] {
    stored = store_review(run.db(), *article, fields, run.address(), run.clock());
    if (!stored.refused) publish::reviews_changed(run.db(), article->id);
  });
  if (stored.refused) {
    host::SiteAnswer refused =
        notice_page(t, 429, refused_title,
                    t(Message{"TooManyReviews", std::to_string(kReviewsPerMinute)}), article_page);
    refused.headers.emplace_back("Retry-After", "60");
    return refused;
  }
  if (stored.held) return notice_page(t, 200, t("ReviewThanks"), t("ReviewHeld"), article_page);
  const long page = stored.page;
  // Every page shows the review total, so each is written again.
  publish::Desk& desk = run.page_desk();
  for (long n = 1; n <= page; ++n)
    pages::recreatereview(desk, n, folder.path, folder.ext, article->date_path, article->file_name,
                          article->title, std::to_string(article->id));
  host::SiteAnswer answer;
  answer.status = 303;
  answer.location =
      article_folder + "qx-" + article->file_name + "-" + std::to_string(page) + "." + folder.ext;
  return answer;
}

}  // namespace orvo::reader
