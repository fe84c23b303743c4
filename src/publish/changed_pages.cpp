#include "publish/changed_pages.h"

#include "base/text.h"
#include "site/site_paths.h"
#include "store/articles.h"
#include "store/categories.h"
#include "store/db_clock.h"
#include "store/list_membership.h"
#include "store/page_deps.h"
#include "store/publish_marks.h"
#include "store/publish_queue.h"
#include "store/reviews.h"

namespace orvo::publish {

namespace {

namespace lm = store::list_membership;

long last_page_of(store::Database& db, const std::string& chain) {
  store::Cursor top = store::articles::last_page(db, chain);
  return top.eof() || top.field(0).is_null() ? 1 : static_cast<long>(top.field(0).integer());
}

// The kinds of the stored lists that could take a row of `chain` on
// sub-page `page`: lists of the chain itself, of a chain above it with its
// sub-chains, and of every chain; each of any page or of that one.
std::vector<std::string> list_kinds(const std::string& chain, long page) {
  std::vector<std::string> kinds;
  const std::vector<long> pages = {0, page};
  const std::vector<std::string> ids = site::split_chain(chain);
  std::string above;
  for (size_t i = 0; i < ids.size(); ++i) {
    above += (i ? "," : "") + ids[i];
    for (const long p : pages) {
      kinds.push_back("list@" + lm::head_of(above, true, p));
      if (i + 1 == ids.size()) kinds.push_back("list@" + lm::head_of(above, false, p));
    }
  }
  for (const long p : pages) kinds.push_back("list@" + lm::head_of("*", false, p));
  return kinds;
}

std::string lower_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Whether a related list of `words` may take a row of `title` and
// `keyword`: each word in one of them. Only a word of ASCII alone is
// judged here; the database judges the rest as it lists them.
bool may_relate(const std::vector<std::string>& words, const std::string& title,
                const std::string& keyword) {
  const std::string t = lower_ascii(title), k = lower_ascii(keyword);
  for (const std::string& word : words) {
    bool ascii = true;
    for (const unsigned char c : word) ascii = ascii && c < 0x80;
    if (!ascii) continue;
    const std::string w = lower_ascii(word);
    if (t.find(w) == std::string::npos && k.find(w) == std::string::npos) return false;
  }
  return true;
}

// Enqueues the pages of the stored lists the article now sorts onto.
void lists_taking(store::Database& db, std::int64_t news_id, const std::string& chain, long page,
                  const std::string& title, const std::string& keyword, PageSet& pages) {
  std::vector<store::page_deps::Dep> candidates =
      store::page_deps::lists_of(db, list_kinds(chain, page));
  std::vector<lm::Stored> stored;
  std::vector<store::page_deps::Dep> judged;
  for (store::page_deps::Dep& dep : candidates) {
    std::optional<store::article_lists::Selection> s = lm::parse(dep.kind.substr(5), dep.subject);
    // A list of a text this build does not read is judged as taking it.
    if (!s) {
      pages.add_recording(std::move(dep));
      continue;
    }
    stored.push_back({std::move(s), {}, dep.shown});
    judged.push_back(std::move(dep));
  }
  for (store::page_deps::Dep& dep : store::page_deps::lists_of(db, {"related"})) {
    std::vector<std::string> words = lm::related_words(dep.subject);
    if (words.empty() || !may_relate(words, title, keyword)) continue;
    stored.push_back({std::nullopt, std::move(words), dep.shown});
    judged.push_back(std::move(dep));
  }
  const std::vector<bool> on = lm::on_lists(db, news_id, stored);
  for (size_t i = 0; i < on.size(); ++i)
    if (on[i]) pages.add_recording(std::move(judged[i]));
}

// The pages of a category whose links name its last sub-page, when that moved.
void sub_pages_moved(const std::string& chain, long before, long after, PageSet& pages) {
  if (before == after) return;
  pages.add(PageKey::category(chain, 0));
  for (long n = std::min(before, after); n <= std::max(before, after); ++n)
    if (n > 0) pages.add(PageKey::category(chain, n));
}

// The feeds of a chain and of the chains above it, which may list its rows.
void feeds_of(const std::string& chain, PageSet& pages) {
  std::string above;
  for (const std::string& id : site::split_chain(chain)) {
    above += (above.empty() ? "" : ",") + id;
    pages.add(PageKey::category_feed(above));
  }
}

}  // namespace

void PageSet::enqueue(store::Database& db) {
  std::vector<std::pair<std::string, int>> rows;
  rows.reserve(keys_.size());
  for (const std::string& key : keys_) {
    const std::optional<PageKey> parsed = PageKey::parse(key);
    if (parsed) rows.emplace_back(key, parsed->rank());
  }
  // One time for the change's pages: they are then written in order of rank.
  const std::int64_t at = store::database_now_ms(db);
  store::publish_queue::enqueue_all(db, rows, at);
  for (const store::page_deps::Dep& dep : recorded_)
    store::publish_queue::enqueue_pages_with(db, dep, at);
  for (const About& a : about_)
    store::publish_queue::enqueue_pages_about(db, a.kinds, a.subject, at);
  keys_.clear();
  recorded_.clear();
  about_.clear();
}

std::optional<ArticleChange::Shown> ArticleChange::read(store::Database& db, std::int64_t news_id) {
  store::Cursor row = store::articles::shown_as(db, news_id);
  if (row.eof()) return std::nullopt;
  Shown s;
  s.chain = row.field("CategoryID").text();
  s.page_no = static_cast<long>(row.field("PageNo").integer());
  const store::Value approved = row.field("Auditing");
  s.approved = approved.is_integer() ? approved.integer() != 0 : approved.truth();
  s.title = row.field("Title").text();
  s.keyword = row.field("Keyword").text();
  s.last_page = last_page_of(db, s.chain);
  return s;
}

ArticleChange::ArticleChange(store::Database& db, std::int64_t news_id)
    : before_(read(db, news_id)) {}

ArticleChange::ArticleChange(store::Database& db, std::string_view news_id) {
  if (const std::optional<long long> id = text::parse_integer(news_id)) before_ = read(db, *id);
}

void ArticleChange::enqueue(store::Database& db, std::string_view news_id) const {
  if (const std::optional<long long> id = text::parse_integer(news_id)) enqueue(db, *id);
}

ArticleChange ArticleChange::adding(store::Database& db, const std::string& chain) {
  ArticleChange change;
  change.added_to_ = chain;
  change.added_last_page_ = last_page_of(db, chain);
  return change;
}

long ArticleChange::last_page_before(const std::string& chain, long now) const {
  if (before_ && before_->chain == chain) return before_->last_page;
  if (!added_to_.empty() && added_to_ == chain) return added_last_page_;
  // A row moved in adds at most one sub-page.
  return std::max(1L, now - 1);
}

void ArticleChange::enqueue(store::Database& db, std::int64_t news_id) const {
  PageSet pages;
  const std::string id = std::to_string(news_id);
  // Its own pages and those that list it, as they were written.
  pages.add_about({"shows", "article", "reviews"}, id);
  const std::optional<Shown> after = read(db, news_id);
  if (after) {
    pages.add(PageKey::article(news_id));
    // A new article's first review page records nothing yet.
    if (!before_) pages.add(PageKey::review(news_id, 1));
    if (after->approved)
      lists_taking(db, news_id, after->chain, after->page_no, after->title, after->keyword, pages);
    sub_pages_moved(after->chain, last_page_before(after->chain, after->last_page),
                    after->last_page, pages);
  }
  if (before_ && (!after || before_->chain != after->chain))
    sub_pages_moved(before_->chain, before_->last_page, last_page_of(db, before_->chain), pages);
  if ((before_ && before_->approved) || (after && after->approved)) {
    if (before_) feeds_of(before_->chain, pages);
    if (after) feeds_of(after->chain, pages);
    pages.add(PageKey::site_feed());
    pages.add(PageKey::sitemap());
  }
  pages.enqueue(db);
  // After its enqueues: the article is live once every entry up to now is written.
  store::publish_marks::mark(db, news_id);
}

void reviews_changed(store::Database& db, std::int64_t news_id) {
  PageSet pages;
  const std::string id = std::to_string(news_id);
  pages.add_about({"reviews"}, id);
  store::Cursor last = store::reviews::last_shown_page(db, id);
  const long top =
      last.eof() || last.field(0).is_null() ? 1 : static_cast<long>(last.field(0).integer());
  for (long n = 1; n <= top; ++n) pages.add(PageKey::review(news_id, n));
  pages.enqueue(db);
}

void sub_pages_renumbered(store::Database& db, const std::string& chain, long last_before) {
  PageSet pages;
  const long last = std::max(last_before, last_page_of(db, chain));
  for (long n = 0; n <= last; ++n) pages.add(PageKey::category(chain, n));
  pages.enqueue(db);
}

long last_sub_page_of(store::Database& db, const std::string& chain) {
  return last_page_of(db, chain);
}

void topic_changed(store::Database& db, std::int64_t topic_id) {
  PageSet pages;
  pages.add_about({"topic"}, std::to_string(topic_id));
  pages.add(PageKey::topic(topic_id));
  pages.enqueue(db);
}

void everything_changed(store::Database& db) {
  PageSet pages;
  for (const std::string& key : store::page_deps::all_pages(db)) pages.add_text(key);
  for (store::Cursor c = store::categories::all_parents(db); !c.eof(); c.next()) {
    const std::string chain =
        site::category_chain(c.field("CategoryParent").text(), c.field("CategoryID").text());
    pages.add(PageKey::category(chain, 0));
    pages.add(PageKey::category_feed(chain));
  }
  pages.add(PageKey::site_index());
  pages.add(PageKey::site_feed());
  pages.add(PageKey::sitemap());
  pages.enqueue(db);
}

}  // namespace orvo::publish
