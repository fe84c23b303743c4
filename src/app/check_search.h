// Whether the search index (store/search_index.h) matches the articles:
// rows missing, rows of articles that are gone, rows whose title or
// keywords differ.
#pragma once

#include "app/check_findings.h"
#include "store/database.h"

namespace orvo::app::check {

void check_search_index(store::Database& db, Findings& findings);

}  // namespace orvo::app::check
