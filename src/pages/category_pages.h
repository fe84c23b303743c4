// Category index pages and numbered sub-pages, chained by their next-page
// (towards older articles) and ascend-page (towards newer ones) links.
//
// The interactive writers (`upcategoryindex`, `crcategoryindex`,
// `upascendpage`) refresh the pages around the newest sub-page while an
// administrator works; the bulk writers (`reupcategoryindex`,
// `recrcategoryindex`) rewrite every page of a category for a regeneration run.
#pragma once

#include <optional>
#include <string>

#include "publish/desk.h"

namespace orvo::pages {

// One page: `folder` is the category folder path below the site root (for a
// negative page number, the page's full physical path); `stem` the file name
// stem ("Index" for the index page, the category's CategoryPath for sub-pages);
// `page` 0 for the index page, n for sub-page n, negative for a page outside
// any chain (the site index).
struct CategoryPage {
  std::string templ, folder, category_path, ext, stem;
  long page = 0;
};

// A category as the interactive writers refresh it: the chain as the form
// names it, its row's folders, extension and templates, and its sub-pages.
struct WorkingCategory {
  std::string chain;                       // "3,17"
  std::string folder_path, category_path;  // "news/sports/", "sports"
  std::string ext;
  std::string index_templet, sub_templet;  // normalised
  std::optional<long> highest_page;        // the newest sub-page's number; null when none
  long page_no = 1;                        // the sub-page the newest article is on
};

// Refreshes the index page and the newest sub-page of the category.
void upcategoryindex(publish::Desk& desk, const WorkingCategory& category);

// The category's index and sub-page templates as the interactive writers
// expand them: "[qx:more]" of the index leads to sub-page `last` (an empty
// number when there is none), "[qx:navigation]" of both is the navigation
// bar of its chain.
struct FilledTemplets {
  std::string index, sub;
};
FilledTemplets filled_templets(publish::Desk& desk, const WorkingCategory& category,
                               std::optional<long> last);

// Writes one page as the newest sub-page, then the sub-page before it; its
// lists and feed are those of `chain`.
void crcategoryindex(publish::Desk& desk, const CategoryPage& page, const std::string& chain);
void upascendpage(publish::Desk& desk, const CategoryPage& page, const std::string& chain);

// Writes one page with links computed from the chain's last page, and its
// "[qx:more]" and "[qx:navigation]" filled in.
void recrcategoryindex(publish::Desk& desk, const CategoryPage& page, const std::string& chain,
                       std::optional<long> last_page);

// The category a regeneration run is working on.
struct CategoryTurn {
  std::string chain, folder_path, category_path, ext, index_templet, sub_templet;
};
// The number of the chain's last sub-page, as the bulk writers link to it:
// its highest stored page number, 1 when it has no article.
long last_sub_page(publish::Desk& desk, const std::string& chain);
// Rewrites the index page ("2" in `types`, the run's `reType`) and every sub-page ("3").
void reupcategoryindex(publish::Desk& desk, const CategoryTurn& turn, const std::string& types);

// Physical file of a page, and the address of sub-page n of a category.
std::filesystem::path category_page_file(publish::Desk& desk, const CategoryPage& page,
                                         long number);
std::string sub_page_address(const std::string& root_url, const CategoryPage& page, long number);

}  // namespace orvo::pages
