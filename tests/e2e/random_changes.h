// Random changes to a PublishSite (e2e/publish_site.h), each made with the
// requests that the console's pages and the public review script send: the
// page with the form is read first and its form sent with what a user
// changes in it. The kinds, drawn by weight from a seeded generator:
//
//   ADD; Modify of the title, body, keywords, picture, date, placements
//   (NewsRate, recommend) or topic; delete of one to three articles, move of
//   one or two to another category, approve and withdraw (the article
//   list's buttons); a review posted (add-review.asp), approved or deleted
//   (the console's reviews page); reviews held for approval or not (the
//   settings page); a topic added or changed (name, template); a
//   category's name, parent-page setting or one of its templates changed
//   (the categories page); the site index's template changed.
//
// A full regeneration numbers the sub-pages of a category anew by NewsID,
// while a delete or a move leaves the numbers of the other articles as they
// are. So that the regenerated sub-pages can be compared with those the
// changes leave, deletes and moves take the newest articles of a category
// (by NewsID), and a move goes only to a category whose articles are all
// older: the numbers stay those a regeneration gives. Page sizes stay too.
// A review goes only to an article with fewer than 8, so that every review
// page is page 1, the only one a regeneration writes.
#pragma once

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "e2e/publish_site.h"
#include "store/database.h"

namespace orvo::testing {

class RandomChanges {
 public:
  RandomChanges(const SiteClient& client, store::Database& db, unsigned seed);

  // Makes `n` changes, each of a kind drawn among those the site allows now.
  void make(int n);

  // One line per change: its number, kind, and the rows it changed.
  const std::vector<std::string>& log() const { return log_; }
  // The requests that did not do what they were sent for, with their answer.
  const std::vector<std::string>& problems() const { return problems_; }

 private:
  struct Category {
    std::string id, chain, name;
  };
  // A change's line for the log; nullopt when the site allows none of its kind now.
  using Made = std::optional<std::string>;

  Made add();
  Made modify(const std::string& aspect);
  Made remove_newest();
  Made move_newest();
  Made approve(bool approved);
  Made post_review();
  Made approve_reviews();
  Made delete_reviews();
  Made hold_reviews();
  Made add_topic();
  Made change_topic();
  Made change_category();
  Made change_site_index();

  // Sends the article list's form of `c` with `ids` ticked and button `exe`.
  bool list_action(const Category& c, const std::vector<long long>& ids, const std::string& exe,
                   const std::string& target, const std::string& expected);
  // Whether the answer is `status` and shows `expected`; else a problem is noted.
  bool answered(const httplib::Result& res, int status, const std::string& expected);
  // The same for a console run that succeeded: the answer sends the browser
  // on to the console's result page, which shows `expected`.
  bool landed(const httplib::Result& res, const std::string& expected);
  // Notes that `page` holds no form `form_id`; the change's line `line`.
  Made no_form(const httplib::Result& page, const std::string& form_id, const std::string& line);

  int uniform(int low, int high);
  bool chance(int percent) { return uniform(1, 100) <= percent; }
  std::string random_date();
  std::vector<Category> categories();
  // A random NewsID of the rows that `where` selects; nullopt when none is.
  std::optional<long long> random_row(const std::string& table, const std::string& id_column,
                                      const std::string& where);
  long long count(const std::string& sql);

  const SiteClient& client_;
  store::Database& db_;
  std::mt19937 random_;
  int serial_ = 0;   // makes names and texts of each change its own
  int current_ = 0;  // the change being made
  int address_ = 0;  // of the next reader
  std::vector<std::string> log_, problems_;
};

}  // namespace orvo::testing
