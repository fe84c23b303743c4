/*
 * Compares each category of the site model with its numbered sub-pages and with the files found on
 * disk, and records what differs. A category marked unusable gets one problem and nothing more.
 * For the others the numbers are judged before the files, because a category due for renumbering
 * must have its pages written again as well. The two sets of category IDs left in the findings
 * tell the repair which of these to do.
 */
#include "app/check_category_pages.h"

#include "pages/category_pages.h"

namespace orvo::app::check {

namespace {

// With a PageSize of 20, a sub-page of 20 articles passes, while one of 21 is reported and marks
// the category for renumbering. A PageNo below 1 does the same whatever its count.
void check_numbers(const CheckedCategory& c, Findings& findings) {
  const std::string subject = "CategoryID=" + c.id;
  if (c.page_size <= 0) {
    findings.add("bad-page-size", subject + " PageSize=" + std::to_string(c.page_size));
    return;
  }
  for (const auto& [page, count] : c.page_counts) {
    if (page >= 1 && count <= c.page_size) continue;
    findings.add("overfull-sub-page", subject + " PageNo=" + std::to_string(page) +
                                          " articles=" + std::to_string(count) +
                                          " PageSize=" + std::to_string(c.page_size));
    findings.renumber.insert(c.id);
  }
  if (sub_pages_written(c) != sub_pages_needed(c)) {
    findings.add("sub-page-count", subject + " pages=" + std::to_string(sub_pages_written(c)) +
                                       " needed=" + std::to_string(sub_pages_needed(c)) +
                                       " articles=" + std::to_string(c.articles));
    findings.renumber.insert(c.id);
  }
}

}  // namespace

std::string category_page_rel(publish::Desk& desk, const CheckedCategory& c, long number) {
  const pages::CategoryPage page{"",    c.folder, c.stem, c.ext, number == 0 ? "Index" : c.stem,
                                 number};
  return pages::category_page_file(desk, page, number)
      .lexically_relative(desk.site_root())
      .string();
}

void check_category_pages(publish::Desk& desk, const SiteModel& model, const SiteFiles& files,
                          Findings& findings) {
  for (const auto& [chain, c] : model.by_chain) {
    if (!c.unusable.empty()) {
      findings.add("unusable-category", "CategoryID=" + c.id + " (" + c.unusable + ")");
      continue;
    }
    check_numbers(c, findings);
    // Starts at 0, so the index page is looked for even when the category has no sub-page.
    for (long n = 0; n <= sub_pages_written(c); ++n) {
      const std::string rel = category_page_rel(desk, c, n);
      if (files.files.contains(rel)) continue;
      findings.add("missing-category-page", "CategoryID=" + c.id, rel);
      findings.category_pages.insert(c.id);
    }
    // Renumbering moves articles between sub-pages, so the pages go again even when no file is
    // missing.
    if (findings.renumber.contains(c.id)) findings.category_pages.insert(c.id);
  }
}

}  // namespace orvo::app::check
