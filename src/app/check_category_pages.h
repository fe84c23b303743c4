// Whether every category has its index page and the sub-pages that its
// PageNo columns number, whether those numbers fit its article count and
// `PageSize`, and whether any sub-page holds more than `PageSize` articles.
#pragma once

#include "app/check_findings.h"
#include "app/check_site_model.h"
#include "app/check_walk.h"
#include "publish/desk.h"

namespace orvo::app::check {

void check_category_pages(publish::Desk& desk, const SiteModel& model, const SiteFiles& files,
                          Findings& findings);

// The file of a category page below the site root: 0 the index page, n sub-page n
// (named as pages::category_page_file names them).
std::string category_page_rel(publish::Desk& desk, const CheckedCategory& c, long number);

}  // namespace orvo::app::check
