/*
 * Compares an instance's database with its public folder in two passes and collects mismatches as
 * lines of text instead of stopping at the first. The categories are read beforehand, since both
 * passes take folders and extensions from them. The pass over the rows looks for the pages an
 * article must have and notes its folder, date and name; the pass over the files uses these notes
 * to find pages that no row owns.
 */
#include "support/site_check.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "base/failure.h"
#include "site/site_paths.h"
#include "store/database.h"
#include "store/file_store.h"

namespace orvo::testing {

namespace {

namespace fs = std::filesystem;

bool all_digits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

bool is_temp(const std::string& name) {
  return name.starts_with('.') && name.find(store::kTempMarker) != std::string::npos;
}

// A file that cannot be opened reads as empty, and `torn` then reports it.
std::string text_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Empty, or cut off before its closing markup.
bool torn(const fs::path& file, const std::string& closing) {
  std::string text = text_of(file);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return !text.ends_with(closing);
}

// "qx-093005-2" and "093005-3" belong to the article "093005".
std::vector<std::string> article_names_of(std::string stem) {
  // The whole stem stays a candidate, so an article whose own name is "report-2" is still found
  // beside the reading as sub-page 2 of "report".
  std::vector<std::string> names{stem};
  if (stem.starts_with("qx-")) stem = stem.substr(3);
  const size_t dash = stem.rfind('-');
  if (dash != std::string::npos && all_digits(stem.substr(dash + 1)))
    names.push_back(stem.substr(0, dash));
  else
    names.push_back(stem);
  return names;
}

struct Category {
  std::string folder, ext;
  long page_size = 0;
};

// A category whose folder cannot be worked out becomes a problem line and is left out of the map.
// Its articles are then reported too, as having no category.
std::map<std::string, Category> categories_of(store::Database& db, SiteCheck& check) {
  std::map<std::string, Category> found;
  for (store::Cursor c = db.query("SELECT CategoryID, CategoryParent, PageSize FROM Category");
       !c.eof(); c.next()) {
    const std::string id = c.field(0).text();
    try {
      const site::CategoryFolder f =
          site::category_folder(db, site::split_chain(site::category_chain(c.field(1).text(), id)));
      found[id] = {f.path, f.ext, static_cast<long>(c.field(2).integer())};
    } catch (const std::exception& e) {
      check.problems.push_back("category " + id + ": " + e.what());
    }
  }
  return found;
}

}  // namespace

std::vector<std::string> temp_files_below(const fs::path& root) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file() && is_temp(entry.path().filename().string()))
      found.push_back(entry.path().string());
  return found;
}

SiteCheck check_site(const app::InstancePaths& paths, const std::string& closing) {
  SiteCheck check;
  store::Database db = store::Database::open(paths.db);
  // SQLite answers with the single row "ok" or with a row for each fault; the first row is enough
  // to tell, and is the one reported.
  if (const std::string verdict = db.query("PRAGMA integrity_check").field(0).text();
      verdict != "ok")
    check.problems.push_back("integrity check: " + verdict);
  const std::map<std::string, Category> categories = categories_of(db, check);

  // Rows: each with its first page and first review page, and no sub-page overfull.
  std::set<std::string> articles;  // folder + date folder + "/" + file name
  std::map<std::pair<std::string, long>, long> per_page;
  // The count sits in the loop's step, so rows skipped by `continue` are counted too.
  for (store::Cursor c =
           db.query("SELECT NewsID, CategoryID, DatePath, FileName, PageNo FROM News");
       !c.eof(); c.next(), ++check.articles) {
    const std::string id = c.field(0).text();
    const std::vector<std::string> chain = site::split_chain(c.field(1).text());
    // The last id of the chain is the article's own category: "3,17,42" is looked up as 42.
    const auto category = chain.empty() ? categories.end() : categories.find(chain.back());
    if (category == categories.end()) {
      check.problems.push_back("article " + id + ": no category " + c.field(1).text());
      continue;
    }
    const std::string date_path = c.field(2).text(), name = c.field(3).text();
    const std::string ext = "." + category->second.ext;
    // The key is built exactly as the file pass builds its own, with the category folder ending in
    // a slash; if one side changed, pages would seem to have no row.
    articles.insert(category->second.folder + date_path + "/" + name);
    ++per_page[{chain.back(), static_cast<long>(c.field(4).integer())}];
    const fs::path folder = paths.site_root / category->second.folder / date_path;
    for (const fs::path& page : {folder / (name + ext), folder / ("qx-" + name + "-1" + ext)})
      if (!fs::is_regular_file(page))
        check.problems.push_back("article " + id + ": no page " + page.string());
  }
  for (const auto& [page, count] : per_page) {
    // `at` cannot throw here, because only categories found in the map were counted. A page size
    // of 0 or less sets no limit; with a size of 20, a sub-page is reported from its 21st article
    // on.
    const long size = categories.at(page.first).page_size;
    if (size > 0 && count > size)
      check.problems.push_back("category " + page.first + " sub-page " +
                               std::to_string(page.second) + " holds " + std::to_string(count) +
                               " articles, more than " + std::to_string(size));
  }

  // Files: none torn, none left half-written, each article page with its row.
  std::set<std::string> folders, exts;
  for (const auto& [id, c] : categories) {
    folders.insert(c.folder);
    exts.insert("." + c.ext);
  }
  // Pages ending in .htm are looked at even when no category uses that extension.
  exts.insert(".htm");
  for (auto it = fs::recursive_directory_iterator(paths.site_root);
       it != fs::recursive_directory_iterator(); ++it) {
    // Keeps the walk from going down into the administration folder, so nothing below it is judged
    // as a public page.
    if (it->is_directory() && it->path() == paths.admin) it.disable_recursion_pending();
    if (!it->is_regular_file()) continue;
    const fs::path& file = it->path();
    if (is_temp(file.filename().string())) {
      check.problems.push_back("temporary file left: " + file.string());
      // A temporary file gets this one line only and does not count as a page.
      continue;
    }
    if (!exts.contains(file.extension().string())) continue;
    ++check.pages;
    if (torn(file, closing)) check.problems.push_back("empty or torn page: " + file.string());
    const std::string date_path = file.parent_path().filename().string();
    const std::string folder =
        file.parent_path().parent_path().lexically_relative(paths.site_root).generic_string() + "/";
    // Only files at category folder, then an all-digit folder, are article pages. Index pages and
    // the like have been checked for tearing above but need no row.
    if (!all_digits(date_path) || !folders.contains(folder)) continue;
    bool owned = false;
    for (const std::string& name : article_names_of(file.stem().string()))
      owned = owned || articles.contains(folder + date_path + "/" + name);
    if (!owned) check.problems.push_back("page without an article row: " + file.string());
  }
  return check;
}

}  // namespace orvo::testing
