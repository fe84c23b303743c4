// Page files in category folders that no row owns: article and review
// pages in a date folder without their row (or beyond its page count), and
// sub-pages beyond the category's last. Other files there (images, files
// an operator put) are not the engine's pages and are left out.
#pragma once

#include "app/check_article_pages.h"
#include "app/check_findings.h"
#include "app/check_site_model.h"
#include "app/check_walk.h"

namespace orvo::app::check {

void check_orphans(const SiteModel& model, const SiteFiles& files, const OwnedPages& owned,
                   Findings& findings);

}  // namespace orvo::app::check
