/*
 * Works through the findings in a fixed order: categories, articles, orphan pages, temporary
 * files, then the search index. Most steps run inside a wrapper that turns an exception or a
 * counted page failure into a line of the outcome, so one failed item does not stop the rest.
 * Files are written by the engine's page writers, and before an orphan is removed its ownership is
 * read again from the database, since the findings may be out of date by then.
 */
#include "app/check_repair.h"

#include <map>

#include "app/check_category_pages.h"
#include "pages/article_pages.h"
#include "pages/category_folders.h"
#include "pages/category_pages.h"
#include "pages/page_values.h"
#include "pages/review_pages.h"
#include "regen/article_work.h"
#include "site/site_paths.h"
#include "store/articles.h"
#include "store/folder_locks.h"
#include "store/search_index.h"

namespace orvo::app::check {

namespace {

namespace fs = std::filesystem;

// The model is keyed by chain while the findings hold plain IDs, hence the search. The pointer is
// into `model`, which must outlive it; null when the ID is not there.
const CheckedCategory* category_by_id(const SiteModel& model, const std::string& id) {
  for (const auto& [chain, c] : model.by_chain)
    if (c.id == id) return &c;
  return nullptr;
}

// The regeneration's turn of a category, its folders made where missing.
regen::Turn turn_of(publish::Desk& desk, const std::string& id) {
  regen::Turn t = regen::read_turn(desk, id);
  t.category.folder_path = pages::make_category_folders(desk, t.ids);
  return t;
}

// Whether the failures counted on the desk's output grew while `body` ran.
template <typename Body>
bool ran_clean(publish::Desk& desk, RepairOutcome& outcome, const std::string& what, Body&& body) {
  // Page writers can count a failure on the desk's output without throwing, so the totals before
  // and after show whether this step added one.
  const long before = desk.out().counts().failures + desk.out().counts().pages_not_written;
  try {
    body();
  } catch (const std::exception& e) {
    outcome.failures.push_back(what + ": " + e.what());
    return false;
  }
  const bool clean = desk.out().counts().failures + desk.out().counts().pages_not_written == before;
  if (!clean) outcome.failures.push_back(what + ": the page writers reported a failure");
  return clean;
}

// Renumbering comes first, because the pages written after it are to show the new numbers.
void repair_categories(publish::Desk& desk, const SiteModel& model, const Findings& f,
                       RepairOutcome& outcome) {
  for (const std::string& id : f.renumber) {
    const CheckedCategory* c = category_by_id(model, id);
    if (!c || c->page_size <= 0) continue;  // a page size of 0 is the operator's to mend
    ran_clean(desk, outcome, "renumbering CategoryID=" + id,
              [&] { pages::reupdatepageno(desk, c->chain, c->page_size); });
  }
  for (const std::string& id : f.category_pages) {
    if (ran_clean(desk, outcome, "category pages CategoryID=" + id,
                  [&] { pages::reupcategoryindex(desk, turn_of(desk, id).category, "23"); }))
      ++outcome.pages_written;
  }
}

void repair_articles(publish::Desk& desk, const Findings& f, RepairOutcome& outcome) {
  // Turns are kept by category chain, so a category's folders are made once however many of its
  // articles need work. A turn that throws is not kept, and the next article of that category
  // tries again.
  std::map<std::string, regen::Turn> turns;
  pages::PageValues values(desk);
  std::map<std::int64_t, std::string> work = f.article_pages;
  // The bare lookup inserts an empty entry where there is none, so an article that lacks only
  // later review pages is visited too.
  for (const auto& [id, numbers] : f.review_pages) work[id];
  for (const auto& [id, types] : work) {
    const std::string what = "pages of NewsID=" + std::to_string(id);
    ran_clean(desk, outcome, what, [&] {
      const store::Cursor row =
          desk.db().query("SELECT CategoryID FROM News WHERE NewsID = ?", {id});
      if (row.eof()) return;  // deleted since: its delete took its pages
      const std::string chain = row.field(0).text();
      auto turn = turns.find(chain);
      if (turn == turns.end())
        turn = turns.emplace(chain, turn_of(desk, site::split_chain(chain).back())).first;
      const regen::Turn& t = turn->second;
      const std::optional<regen::Job> job = regen::job_of_id(desk, t, id, 1, 1);
      if (!job) return;
      // The check adds one digit for each missing file: two missing article pages and a missing
      // first review page give "115". Empty means that only later review pages are wanted.
      if (!types.empty()) regen::write_article(values, t, types, *job);
      // Later review pages, as the review script writes them after a new review.
      if (const auto later = f.review_pages.find(id); later != f.review_pages.end()) {
        const pages::Article& a = job->article;
        for (const long n : later->second)
          pages::recreatereview(values, n, t.category.folder_path, t.category.ext, a.date_path,
                                a.file_name, a.title, a.news_id, a.row_version);
      }
      // Counts the article once, however many of its files were written.
      ++outcome.pages_written;
    });
  }
}

// The page file names that the rows of a date folder own, read now.
bool owned_now(publish::Desk& desk, pages::PageValues& values, const CheckedCategory& c,
               const std::string& rel) {
  const std::string folder = folder_of_file(rel), name = rel.substr(folder.size());
  // Cuts the category's folder off the front and the slash off the end: "sports/20270103/" below
  // "sports/" leaves "20270103".
  const std::string date = folder.substr(c.folder.size(), folder.size() - c.folder.size() - 1);
  std::string stem = name.substr(0, name.size() - c.ext.size() - 1);
  if (stem.starts_with("qx-")) stem = stem.substr(3);
  // A stem may end in a page number or may be the whole file name, so rows are sought under both:
  // "qx-77-2.htm" gives "77-2" and "77". Without a dash, rfind returns npos, the minimum picks the
  // full length and both names are the same.
  const std::string shorter = stem.substr(0, std::min(stem.size(), stem.rfind('-')));
  std::vector<pages::Article> rows;
  for (store::Cursor r = desk.db().query(
           std::string("SELECT ") + store::articles::kJobColumns +
               " FROM News WHERE CategoryID = ? AND DatePath = ? AND FileName IN (?, ?)",
           {c.chain, date, stem, shorter});
       !r.eof(); r.next())
    rows.push_back(pages::article_of_row(r));
  // The rows were copied out first, so the cursor is finished before the split, which may need the
  // connection itself.
  for (const pages::Article& a : rows) {
    const long count = static_cast<long>(pages::stored_pages(values, a).size());
    for (long n = 1; n <= count; ++n)
      if (name == pages::article_page_file_name(a.file_name, n, c.ext)) return true;
    // A review page counts as owned whatever its number, as in the check.
    if (name.starts_with("qx-" + a.file_name + "-")) return true;
  }
  return false;
}

// Whether `rel` may go: a regular file, in a folder the engine writes,
// reached from the root without a link.
bool removable(const fs::path& root, const SiteModel& model, const std::string& rel) {
  const std::string folder = folder_of_file(rel);
  // The findings alone are not enough to delete by: the folder must also be one the model knows
  // the engine writes to.
  if (!written_by_engine(model, folder)) return false;
  std::error_code ec;
  // The folder without its "/": the form `canonical` gives back.
  const fs::path dir = folder.empty() ? root : root / folder.substr(0, folder.size() - 1);
  // A link anywhere in the path makes the canonical form differ from `dir`, and a missing folder
  // sets `ec`; both refuse. This holds only while `root` is canonical itself.
  if (fs::canonical(dir, ec) != dir || ec) return false;
  // symlink_status does not follow a link, so a link to a regular file is refused as well.
  return fs::symlink_status(root / rel, ec).type() == fs::file_type::regular;
}

void remove_orphans(publish::Desk& desk, const SiteModel& model, const Findings& f,
                    RepairOutcome& outcome) {
  pages::PageValues values(desk);
  for (const std::string& rel : f.orphans) {
    const std::string folder = folder_of_file(rel);
    ran_clean(desk, outcome, "removing " + rel, [&] {
      if (!removable(desk.site_root(), model, rel)) return;
      // Under the lock that page writers take shared: a row added or moved
      // here since the check cannot be writing this file while it goes.
      const store::FolderLock lock = store::lock_site_folder(
          desk.db(), desk.files(), desk.site_root(), desk.site_root() / folder, true);
      // In a date folder the article rows decide; in a category folder, the last sub-page as the
      // database has it now, after any renumbering. With a last sub-page of 4, "sports_4.htm"
      // stays and "sports_5.htm" goes.
      if (const CheckedCategory* c = date_folder_owner(model, folder)) {
        if (owned_now(desk, values, *c, rel)) return;
      } else if (const auto own = model.chain_of_folder.find(folder);
                 own != model.chain_of_folder.end()) {
        const CheckedCategory& k = model.by_chain.at(own->second);
        const long last = pages::last_sub_page(desk, k.chain);
        for (long n = 1; n <= last; ++n)
          if (rel == category_page_rel(desk, k, n)) return;
      }
      // The lock object lives until the lambda returns, so the ownership test and the removal
      // happen under the same lock.
      desk.files().delete_file(desk.site_root() / rel);
      ++outcome.files_removed;
    });
  }
}

void remove_temp_files(publish::Desk& desk, const SiteModel& model, const Findings& f,
                       RepairOutcome& outcome) {
  for (const std::string& rel : f.temp_files) {
    // Unlike an orphan, a temporary file that may not be removed is reported as a failure, so the
    // operator learns why it stays.
    if (!removable(desk.site_root(), model, rel)) {
      outcome.failures.push_back("left " + rel + ": not in a folder the engine writes");
      continue;
    }
    // Looked at again: a file the check found may have been renamed in since.
    if (!store::is_left_temp_file(desk.site_root() / rel)) continue;
    ran_clean(desk, outcome, "removing " + rel, [&] {
      desk.files().delete_file(desk.site_root() / rel);
      ++outcome.files_removed;
    });
  }
}

}  // namespace

RepairOutcome repair(publish::Desk& desk, const SiteModel& model, const Findings& findings) {
  RepairOutcome outcome;
  repair_categories(desk, model, findings, outcome);
  repair_articles(desk, findings, outcome);
  remove_orphans(desk, model, findings, outcome);
  remove_temp_files(desk, model, findings, outcome);
  if (!findings.search_rows.empty()) {
    // The rows are reindexed in one call and counted only when it returns; an exception becomes
    // one failure line and the repair still ends normally.
    try {
      store::reindex_articles(desk.db(), findings.search_rows);
      outcome.search_rows = static_cast<long>(findings.search_rows.size());
    } catch (const std::exception& e) {
      outcome.failures.push_back(std::string("search index: ") + e.what());
    }
  }
  // Comes after the last write and removal, so that it covers them all.
  desk.files().sync();
  return outcome;
}

}  // namespace orvo::app::check
