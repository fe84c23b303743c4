// `check --repair`: mends what the check found, through the engine's own
// writers: the regeneration's article writer (regen/article_work.h) for
// missing article and review pages, the sub-page renumbering and the bulk
// category page writers (pages/), the search index's own reindexing; and
// removes orphan pages and left temporary files.
//
// A file is removed only when it lies in a folder the engine writes (a
// category folder, a date folder of one, a topic folder, the site root),
// reached without a symbolic link, and is a regular file itself; and only
// when, read again under the folder's exclusive lock, no row owns it.
#pragma once

#include <string>
#include <vector>

#include "app/check_findings.h"
#include "app/check_site_model.h"
#include "publish/desk.h"

namespace orvo::app::check {

struct RepairOutcome {
  long pages_written = 0;  // articles and categories whose pages went again
  long files_removed = 0;
  long search_rows = 0;
  std::vector<std::string> failures;
};

// `desk.site_root()` must be the site root's canonical path.
RepairOutcome repair(publish::Desk& desk, const SiteModel& model, const Findings& findings);

}  // namespace orvo::app::check
