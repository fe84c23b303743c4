/*
 * Turns the differences that the search index reports into problem lines, and queues the same
 * article IDs for the repair.
 */
#include "app/check_search.h"

#include "store/search_index.h"

namespace orvo::app::check {

void check_search_index(store::Database& db, Findings& findings) {
  const store::SearchDrift drift = store::search_index_drift(db);
  // All three kinds go into one list, since the repair hands every ID to the same reindexing.
  const auto note = [&](const char* kind, const std::vector<std::int64_t>& ids) {
    for (const std::int64_t id : ids) {
      findings.add(kind, "NewsID=" + std::to_string(id));
      findings.search_rows.push_back(id);
    }
  };
  note("search-row-missing", drift.missing);
  note("search-row-extra", drift.extra);
  note("search-row-stale", drift.stale);
}

}  // namespace orvo::app::check
