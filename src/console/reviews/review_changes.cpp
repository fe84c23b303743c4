#include "console/reviews/review_changes.h"

#include <algorithm>

#include "console/frame/record_id.h"
#include "console/frame/writer_desk.h"
#include "pages/category_folders.h"
#include "pages/page_values.h"
#include "pages/review_pages.h"
#include "publish/changed_pages.h"
#include "publish/failures.h"
#include "site/plain_name.h"
#include "site/site_paths.h"
#include "store/articles.h"
#include "store/keyed_lock.h"
#include "store/reviews.h"
#include "store/settings.h"

namespace orvo::console {

namespace {

// An article whose reviews changed, and its review pages before and after.
struct Touched {
  std::string news_id;
  long old_last = 1, new_last = 1;
};

long reviews_per_page(store::Database& db) {
  const long long n = store::settings::review_count(db).field(0).integer();
  return static_cast<long>(std::clamp<long long>(n, 1, 1000000));
}

long last_page(store::Database& db, const std::string& news_id) {
  const long long n = store::reviews::last_shown_page(db, news_id).field(0).integer();
  return static_cast<long>(std::clamp<long long>(n, 1, 1000000));
}

// The k-th approved review of the article (oldest first, from 0) goes on page
// k / per_page + 1.
long renumber(store::Database& db, const std::string& news_id, long per_page) {
  long k = 0;
  for (store::Cursor c = store::reviews::shown_in_order(db, news_id); !c.eof(); c.next(), ++k) {
    const long page = k / per_page + 1;
    if (c.field("PageNo").integer() != page)
      store::reviews::set_page(db, static_cast<std::int64_t>(page), c.field("ReviewID").integer());
  }
  return k == 0 ? 1 : (k - 1) / per_page + 1;
}

// The lock of each article's reviews, taken in one order by every change,
// so that a review posted meanwhile neither counts the rows nor takes the
// place this change renumbers.
void lock_reviews_of(store::Database& db, const std::vector<std::string>& review_ids) {
  std::vector<std::string> articles;
  for (const std::string& id : review_ids) {
    if (!whole_id(id)) continue;
    store::Cursor row = store::reviews::article_of(db, std::stoll(id));
    if (!row.eof()) articles.push_back(row.field("NewsID").text());
  }
  std::sort(articles.begin(), articles.end());
  articles.erase(std::unique(articles.begin(), articles.end()), articles.end());
  for (const std::string& news_id : articles) store::lock_key(db, "reviews", news_id);
}

void write_pages(pages::PageValues& values, const Touched& touched) {
  publish::Desk& desk = values.desk();
  store::Cursor a = store::articles::review_place(desk.db(), std::stoll(touched.news_id));
  if (a.eof()) return;  // reviews of an article deleted since: no pages to write
  const std::string file_name = a.field("FileName").text(), date_path = a.field("DatePath").text();
  const std::string title = a.field("Title").text();
  site::CategoryFolder folder;
  bool ready = publish::guarded(desk, "ReviewManage", [&] {
    const std::vector<std::string> chain = site::split_chain(a.field("CategoryID").text());
    folder = site::category_folder(desk.db(), chain);
    pages::make_category_folders(desk, chain);
    const auto dir = values.site_root() / (folder.path + site::checked(date_path, "DatePath"));
    if (!desk.files().folder_exists(dir)) desk.files().create_folder(dir);
  });
  if (!ready) return;
  for (long n = 1; n <= touched.new_last; ++n)
    pages::recreatereview(values, n, folder.path, folder.ext, date_path, file_name, title,
                          touched.news_id);
  publish::guarded(desk, "ReviewManage", [&] {
    for (long n = touched.new_last + 1; n <= touched.old_last; ++n) {
      const auto file = values.site_root() / (folder.path + date_path) /
                        ("qx-" + site::checked(file_name, "FileName") + "-" + std::to_string(n) +
                         "." + site::checked(folder.ext, "FileExt"));
      if (desk.files().file_exists(file)) desk.files().delete_file(file);
    }
  });
}

// Runs `change` on each named review in one transaction, then numbers and
// writes the review pages of the articles whose reviews it changed; `change`
// answers whether it changed the row.
template <typename Change>
ReviewChange change_reviews(Frame& frame, const std::vector<std::string>& review_ids,
                            Change change) {
  ReviewChange result;
  std::vector<Touched> touched;
  store::Database& db = frame.db();
  db.transaction([&] {
    lock_reviews_of(db, review_ids);
    const long per_page = reviews_per_page(db);
    for (const std::string& id : review_ids) {
      if (!whole_id(id)) continue;
      store::Cursor row = store::reviews::article_of(db, std::stoll(id));
      if (row.eof()) continue;  // deleted already, by another form
      const std::string news_id = row.field("NewsID").text();
      const long before = last_page(db, news_id);
      if (!change(db, std::stoll(id))) continue;
      ++result.changed;
      if (std::none_of(touched.begin(), touched.end(),
                       [&](const Touched& t) { return t.news_id == news_id; }))
        touched.push_back({news_id, before, 1});
    }
    for (Touched& t : touched) t.new_last = renumber(db, t.news_id, per_page);
    // The queue is the last thing locked: no review row is waited for while it is held.
    for (const Touched& t : touched)
      if (whole_id(t.news_id)) publish::reviews_changed(db, std::stoll(t.news_id));
  });
  if (touched.empty()) return result;
  WriterDesk writer(frame, WriterDesk::Log::kEventLog);
  pages::PageValues values(writer.desk());
  for (const Touched& t : touched)
    if (whole_id(t.news_id)) write_pages(values, t);
  result.failures = writer.failures();
  return result;
}

}  // namespace

ReviewChange remove_reviews(Frame& frame, const std::vector<std::string>& review_ids) {
  return change_reviews(frame, review_ids, [](store::Database& db, long long id) {
    return store::reviews::remove(db, id) > 0;
  });
}

ReviewChange approve_reviews(Frame& frame, const std::vector<std::string>& review_ids) {
  return change_reviews(frame, review_ids, [](store::Database& db, long long id) {
    return store::reviews::approve(db, id) > 0;
  });
}

}  // namespace orvo::console
