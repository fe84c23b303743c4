/*
 * Writes the one page a key names by passing it to the page writer for its kind, and tells whether
 * it was written, names nothing any more or failed. Article, review and category keys first go
 * through category_of or stored_job, which read the current rows and come back empty when the page
 * is gone. The writers' own results are not looked at, so rewrite_page learns of failures by
 * comparing the desk's counts before and after.
 */
#include "publisher/page_rewriter.h"

#include <optional>

#include "base/failure.h"
#include "pages/article_pages.h"
#include "pages/category_folders.h"
#include "pages/category_pages.h"
#include "pages/feeds.h"
#include "pages/index_pages.h"
#include "pages/review_pages.h"
#include "publish/failures.h"
#include "site/plain_name.h"
#include "site/site_paths.h"
#include "store/articles.h"
#include "store/categories.h"
#include "store/topics.h"
#include "template/normalise.h"
#include "topics/topic_pages.h"

namespace orvo::publisher {

namespace {

using Kind = publish::PageKey::Kind;

// A category as the regeneration run reads it for its turn.
struct Category {
  pages::CategoryTurn turn;
  std::vector<std::string> ids;
  std::string news_templet;  // normalised
};

// The category at the end of `chain`; none when it is gone or its chain is
// another now (the pages of `chain` are then no category's).
std::optional<Category> category_of(publish::Desk& desk, const std::string& chain) {
  // The last ID is the category itself, and only its row is read.
  const std::vector<std::string> ids = site::split_chain(chain);
  store::Cursor row = store::categories::whole_row(desk.db(), ids.back());
  if (row.eof()) return std::nullopt;
  Category c;
  c.turn.chain = site::category_chain(row.field("CategoryParent").text(), ids.back());
  // The chain was built anew from the category's present parent. If 17 has moved from under 3 to
  // under 5, it no longer equals "3,17" and the old key names nothing.
  if (c.turn.chain != chain) return std::nullopt;
  c.ids = ids;
  c.turn.ext = row.field("FileExt").text();
  c.turn.index_templet = row.field("CategoryIndexTemplet").text();
  c.turn.sub_templet = row.field("CategorySubPageTemplet").text();
  c.turn.category_path = row.field("CategoryPath").text();
  c.news_templet = tmpl::crul(row.field("NewsTemplet").text());
  // Comes after the checks, so a key that is out of date makes no folders.
  c.turn.folder_path = pages::make_category_folders(desk, ids);
  return c;
}

Rewrite category_page(publish::Desk& desk, const std::string& chain, long page) {
  const std::optional<Category> c = category_of(desk, chain);
  if (!c) return Rewrite::kNothing;
  const pages::CategoryTurn& t = c->turn;
  const long last = pages::last_sub_page(desk, chain);
  // With a last sub-page of 3, page 3 is still written and page 4 names nothing.
  if (page > last) return Rewrite::kNothing;
  // The index page takes the index template and the name "Index"; a sub-page takes the sub-page
  // template and is named by the category path.
  if (page == 0)
    pages::recrcategoryindex(
        desk, {t.index_templet, t.folder_path, t.category_path, t.ext, "Index", 0}, chain, last);
  else
    pages::recrcategoryindex(
        desk, {t.sub_templet, t.folder_path, t.category_path, t.ext, t.category_path, page}, chain,
        last);
  return Rewrite::kWritten;
}

// The stored article with its category's folder and template, as a run's job.
struct StoredJob {
  pages::Article article;
  std::string ext;
};

// Empty when the article is gone, and also when its category is gone or has another chain now.
std::optional<StoredJob> stored_job(publish::Desk& desk, std::int64_t news_id) {
  store::Cursor place = store::articles::place(desk.db(), news_id);
  if (place.eof()) return std::nullopt;
  // CategoryID is used as a whole chain here, not as a single number, since category_of splits it
  // and compares all of it.
  const std::optional<Category> c = category_of(desk, place.field("CategoryID").text());
  if (!c) return std::nullopt;
  store::Cursor row = store::articles::job(desk.db(), news_id);
  // The article can disappear between the two reads, so its row is tested again.
  if (row.eof()) return std::nullopt;
  StoredJob job{pages::article_of_row(row), c->turn.ext};
  // Chain, folder and template are taken from the category as it is now, so the article follows a
  // changed template.
  job.article.chain = c->ids;
  job.article.folder_path = c->turn.folder_path;
  job.article.templet = c->news_templet;
  return job;
}

Rewrite article_pages(publish::Desk& desk, std::int64_t news_id) {
  const std::optional<StoredJob> job = stored_job(desk, news_id);
  if (!job) return Rewrite::kNothing;
  pages::repagination(desk, {job->article, job->ext, true});
  return Rewrite::kWritten;
}

Rewrite review_page(publish::Desk& desk, std::int64_t news_id, long page) {
  const std::optional<StoredJob> job = stored_job(desk, news_id);
  if (!job) return Rewrite::kNothing;
  const pages::Article& a = job->article;
  // A stored date folder that is not a plain name is reported, and no folder made for it.
  if (!publish::guarded(desk, "recreatereview", [&] { site::checked(a.date_path, "DatePath"); }))
    return Rewrite::kFailed;
  // The stored date folder becomes part of a path here, so the name check above has to come first.
  const auto folder = desk.site_root() / (a.folder_path + a.date_path);
  if (!desk.files().folder_exists(folder)) desk.files().create_folder(folder);
  pages::recreatereview(desk, page, a.folder_path, job->ext, a.date_path, a.file_name, a.title,
                        a.news_id, a.row_version);
  return Rewrite::kWritten;
}

Rewrite topic_page(publish::Desk& desk, std::int64_t id) {
  // Tested before the writer runs, so that a deleted topic counts as nothing to write and not as a
  // failure.
  if (store::topics::exists(desk.db(), id).eof()) return Rewrite::kNothing;
  topics::createspecialty(desk, std::to_string(id));
  return Rewrite::kWritten;
}

// kWritten from here means only that the writer returned; rewrite_page can still turn it into
// kFailed.
Rewrite write(publish::Desk& desk, const publish::PageKey& key) {
  switch (key.kind) {
    case Kind::kArticle:
      return article_pages(desk, key.id);
    case Kind::kReview:
      return review_page(desk, key.id, static_cast<long>(key.page));
    case Kind::kCategory:
      return category_page(desk, key.chain, static_cast<long>(key.page));
    case Kind::kCategoryFeed:
      // Serves as the test that the chain still stands, and makes the category's folders on the
      // way; the category itself is not used.
      if (!category_of(desk, key.chain)) return Rewrite::kNothing;
      pages::write_category_feed(desk, key.chain);
      return Rewrite::kWritten;
    case Kind::kTopic:
      return topic_page(desk, key.id);
    case Kind::kSiteIndex:
      pages::reupindex(desk);
      return Rewrite::kWritten;
    case Kind::kSiteFeed:
      pages::write_site_feed(desk);
      return Rewrite::kWritten;
    case Kind::kSitemap:
      pages::write_sitemap_now(desk, desk.root_url());
      return Rewrite::kWritten;
  }
  return Rewrite::kNothing;
}

}  // namespace

Rewrite rewrite_page(publish::Desk& desk, const publish::PageKey& key) {
  // A copy, so it keeps the old numbers while the writers raise the desk's.
  const publish::Output::Counts before = desk.out().counts();
  // Stays kFailed when write throws, because guarded reports the exception and the assignment
  // never happens.
  Rewrite result = Rewrite::kFailed;
  // A writer that refuses the work (a missing folder, a name that is not
  // plain) ends it as it would end a request.
  try {
    // A lost connection passes through guarded and is not caught below either, so it reaches the
    // caller.
    publish::guarded(desk, "publish", [&] { result = write(desk, key); });
  } catch (const EndOfRequest&) {
    return Rewrite::kFailed;
  }
  const publish::Output::Counts& after = desk.out().counts();
  // A writer may report a failure, or keep the old file after a PageCheck, and still return
  // normally, which leaves kWritten in result. Comparing with the counts from before, not with
  // zero, keeps earlier failures on the same desk from being charged to this page.
  if (after.failures != before.failures || after.pages_not_written != before.pages_not_written)
    return Rewrite::kFailed;
  return result;
}

}  // namespace orvo::publisher
