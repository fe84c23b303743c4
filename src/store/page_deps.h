// What each page of the site shows (table `PageDeps`), recorded as the page
// is written, so that a change can find the pages it must rewrite. A page
// is named by its key's text (publish/page_key.h); each of its rows is one
// thing it shows:
//
//   list@HEAD  Subject: the rest of the list's text, HEAD its chain and page
//            (store/list_membership.h); Shown: the sort key of the last row
//            listed, "" when the list was not full
//   related  Subject: the words of a related list; Shown: as of a list
//   shows    Subject: the NewsID of an article the page lists
//   article  Subject: the NewsID of the article whose page it is
//   topic    Subject: the SpecialtyNewsID of the topic whose page it is
//   reviews  Subject: the NewsID; Shown: the review count the page shows
//
// `replace` swaps a page's rows in one transaction (joining the caller's
// when one is open), with one insert.
#pragma once

#include <string>
#include <vector>

#include "store/database.h"

namespace orvo::store::page_deps {

struct Dep {
  std::string kind;     // "list", "article", "topic", "reviews"
  std::string subject;  // what of that kind
  std::string shown{};  // the value the page shows of it, when it matters

  friend bool operator==(const Dep&, const Dep&) = default;
};

// Creates the table when missing (the schema step calls it).
void create_table(Database& db);

// The page `page_key` now shows `deps`, and nothing else.
void replace(Database& db, const std::string& page_key, const std::vector<Dep>& deps);

struct PageRecord {
  std::string page_key;
  std::vector<Dep> deps;
};
// `replace` of each, in one transaction; a later record of a page wins.
void replace_all(Database& db, const std::vector<PageRecord>& records);

// What the page `page_key` shows, in the order it was recorded.
std::vector<Dep> of_page(Database& db, const std::string& page_key);

// The lists of the kinds `kinds` that some page holds, each once.
std::vector<Dep> lists_of(Database& db, const std::vector<std::string>& kinds);

// The pages that recorded a row of `kind` about `subject`, any of `kinds`.
std::vector<std::string> pages_about(Database& db, const std::vector<std::string>& kinds,
                                     const std::string& subject);
// Every page that recorded anything.
std::vector<std::string> all_pages(Database& db);
// The pages that recorded `dep` exactly.
std::vector<std::string> pages_with(Database& db, const Dep& dep);

}  // namespace orvo::store::page_deps
