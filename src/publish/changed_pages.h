// The pages a change makes stale, found from what each page recorded that
// it shows (store/page_deps.h) and put in the publish queue
// (store/publish_queue.h) inside the change's own transaction, so that the
// change and the news of it commit or fail together.
//
// An article's change is read twice: `ArticleChange` is made before the row
// changes (what lists showed it) and `enqueue` called after (what lists
// take it now). The pages enqueued are those that list it or are its own,
// the lists it now sorts onto, the related lists whose words it now holds,
// the sub-pages whose links move when its category gains or loses a page,
// and the feeds and the sitemap when it is or was approved.
//
//   db.transaction([&] {
//     publish::ArticleChange change(db, id);  // or ::adding(db, chain) for a new row
//     ... change the row ...
//     change.enqueue(db, id);
//   });
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "publish/page_key.h"
#include "store/database.h"
#include "store/page_deps.h"

namespace orvo::publish {

// The pages of one change, named by key or by what they recorded, each once.
class PageSet {
 public:
  void add(const PageKey& key) { keys_.insert(key.text()); }
  void add_text(const std::string& key_text) { keys_.insert(key_text); }
  // Every page that recorded `dep` exactly.
  void add_recording(store::page_deps::Dep dep) { recorded_.push_back(std::move(dep)); }
  // Every page that recorded a row of one of `kinds` about `subject`.
  void add_about(std::vector<std::string> kinds, std::string subject) {
    about_.push_back({std::move(kinds), std::move(subject)});
  }
  // Enqueues them all, the named ones first: a page found by its record
  // then waits for the change's own pages of a lower rank. Empty after.
  void enqueue(store::Database& db);

 private:
  struct About {
    std::vector<std::string> kinds;
    std::string subject;
  };
  std::set<std::string> keys_;
  std::vector<store::page_deps::Dep> recorded_;
  std::vector<About> about_;
};

class ArticleChange {
 public:
  // Reads the article as it is before the change; one that is not stored
  // yet (an ADD) has no before.
  ArticleChange(store::Database& db, std::int64_t news_id);
  ArticleChange(store::Database& db, std::string_view news_id);
  // A row about to be added to `chain`.
  static ArticleChange adding(store::Database& db, const std::string& chain);

  // Enqueues the pages that show the article as it was or as it is now.
  void enqueue(store::Database& db, std::int64_t news_id) const;
  // As above, of an ID as a form or a row gives it; one that is no number names no article.
  void enqueue(store::Database& db, std::string_view news_id) const;

 private:
  ArticleChange() = default;

  struct Shown {
    std::string chain;
    long page_no = 0;
    bool approved = false;
    std::string title, keyword;
    long last_page = 0;  // of its category
  };
  static std::optional<Shown> read(store::Database& db, std::int64_t news_id);
  // The last sub-page `chain` had before the change, which has `now`.
  long last_page_before(const std::string& chain, long now) const;

  std::optional<Shown> before_;
  std::string added_to_;      // the chain of a row being added
  long added_last_page_ = 0;  // that chain's last sub-page before
};

// A review of `news_id` was stored, approved or removed: its review pages
// and the pages that show its review count.
void reviews_changed(store::Database& db, std::int64_t news_id);

// The sub-pages of `chain` were numbered anew: every page of the category
// up to the last of `last_before` and of now.
long last_sub_page_of(store::Database& db, const std::string& chain);
void sub_pages_renumbered(store::Database& db, const std::string& chain, long last_before);

// A topic's row changed: its page and the pages that show it.
void topic_changed(store::Database& db, std::int64_t topic_id);

// Every page of the site: a setting or template that each may show changed.
void everything_changed(store::Database& db);

}  // namespace orvo::publish
