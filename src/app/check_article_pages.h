// Whether every article row has its pages where the engine writes them:
// each page its stored body splits into (pages/article_pages.h) and its
// review pages (the first, and one for each PageNo of its shown reviews),
// in the date folder below its category's folder.
// Also the file names that belong to a row, for the orphan check.
#pragma once

#include <string>
#include <unordered_set>

#include "app/check_findings.h"
#include "app/check_site_model.h"
#include "app/check_walk.h"
#include "publish/desk.h"

namespace orvo::app::check {

// The page files the rows own, below the site root.
struct OwnedPages {
  std::unordered_set<std::string> files;
};

// Reads every article row once, in one query.
OwnedPages check_article_pages(publish::Desk& desk, const SiteModel& model, const SiteFiles& files,
                               Findings& findings);

// Whether `rel`, a file of a date folder, is a review page of an article
// that owns `owned` pages ("qx-<file name>-<n>.<ext>" beside its first page).
bool owned_review_page(const std::string& rel, const std::string& ext, const OwnedPages& owned);

}  // namespace orvo::app::check
