/*
 * Goes through the files of the site walk and picks out page files that nothing in the database
 * accounts for. The folder decides the test: in a category folder the sub-page number is compared
 * with the category's count, in a date folder the name is looked up among the owned pages. Each
 * orphan is recorded twice, as a problem to print and as a path for the repair to remove.
 */
#include "app/check_orphans.h"

#include "store/file_store.h"

namespace orvo::app::check {

namespace {

// The number of a sub-page file name ("sports_12.htm"), 0 when it is none.
long sub_page_number(const CheckedCategory& c, const std::string& name) {
  const std::string head = c.stem + "_", tail = "." + c.ext;
  if (!name.starts_with(head) || !name.ends_with(tail) || name.size() <= head.size() + tail.size())
    return 0;
  const std::string digits = name.substr(head.size(), name.size() - head.size() - tail.size());
  // Nine digits at most keep std::stol in range even where long has 32 bits.
  if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stol(digits);
}

bool orphan_in_date_folder(const CheckedCategory& c, const std::string& rel,
                           const std::string& name, const OwnedPages& owned) {
  if (!name.ends_with("." + c.ext) || owned.files.contains(rel)) return false;
  return !owned_review_page(rel, c.ext, owned);
}

}  // namespace

void check_orphans(const SiteModel& model, const SiteFiles& files, const OwnedPages& owned,
                   Findings& findings) {
  for (const std::string& rel : files.files) {
    const std::string folder = folder_of_file(rel), name = rel.substr(folder.size());
    if (store::is_temp_file_name(name)) continue;  // the temporary files' check
    if (const auto own = model.chain_of_folder.find(folder); own != model.chain_of_folder.end()) {
      const CheckedCategory& c = model.by_chain.at(own->second);
      // A name that is no sub-page gives 0, which is never above the count, so the index page and
      // foreign files pass.
      if (sub_page_number(c, name) > sub_pages_written(c)) {
        findings.add("orphan-sub-page", "CategoryID=" + c.id, rel);
        findings.orphans.push_back(rel);
      }
      continue;
    }
    const CheckedCategory* c = date_folder_owner(model, folder);
    // Articles of an unusable category are skipped by the article check and own no files, so
    // without this test all their pages would look like orphans.
    if (!c || !c->unusable.empty() || !orphan_in_date_folder(*c, rel, name, owned)) continue;
    findings.add("orphan-page", "CategoryID=" + c->id, rel);
    findings.orphans.push_back(rel);
  }
}

}  // namespace orvo::app::check
