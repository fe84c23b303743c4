/*
 * Loads what the check knows of a site from the database and answers questions about it.
 * read_site_model reads the categories first, as article counts are added to entries already in
 * by_chain; the topic folders depend on neither. The folder functions then work on the finished
 * model alone, without the database.
 */
#include "app/check_site_model.h"

#include <algorithm>

#include "base/failure.h"
#include "site/site_paths.h"

namespace orvo::app::check {

namespace {

void read_categories(store::Database& db, SiteModel& model) {
  std::vector<CheckedCategory> found;
  for (store::Cursor c = db.query(
           "SELECT CategoryID, CategoryParent, CategoryPath, FileExt, PageSize FROM Category "
           "ORDER BY CategoryID");
       !c.eof(); c.next()) {
    CheckedCategory k;
    k.id = c.field(0).text();
    k.chain = site::category_chain(c.field(1).text(), k.id);
    k.stem = c.field(2).text();
    k.ext = c.field(3).text();
    k.page_size = static_cast<long>(c.field(4).integer());
    found.push_back(std::move(k));
  }
  // Named after the read: `category_folder` queries the same connection.
  for (CheckedCategory& k : found) {
    // A category whose folder cannot be named is kept, with the reason in `unusable` and `folder`
    // empty. It gets no chain_of_folder entry, so folder lookups do not reach it.
    try {
      k.folder = site::category_folder(db, site::split_chain(k.chain)).path;
      model.chain_of_folder[k.folder] = k.chain;
    } catch (const std::exception& e) {
      k.unusable = e.what();
    }
    // std::move is only a cast: the key is copied from k.chain before the assignment empties k.
    model.by_chain[k.chain] = std::move(k);
  }
}

void count_articles(store::Database& db, SiteModel& model) {
  for (store::Cursor c =
           db.query("SELECT CategoryID, PageNo, count(*) FROM News GROUP BY CategoryID, PageNo");
       !c.eof(); c.next()) {
    auto it = model.by_chain.find(c.field(0).text());
    if (it == model.by_chain.end()) continue;  // the article check names such rows
    // Null and 0 come as separate groups but share page 0, so counts are added, not set; page 0
    // leaves top_page as it is.
    const long page = c.field(1).is_null() ? 0 : static_cast<long>(c.field(1).integer());
    const long n = static_cast<long>(c.field(2).integer());
    it->second.articles += n;
    it->second.page_counts[page] += n;
    it->second.top_page = std::max(it->second.top_page, page);
  }
}

void read_topic_folders(store::Database& db, SiteModel& model) {
  for (store::Cursor c = db.query("SELECT SpecialtyPath FROM SpecialtyCategory"); !c.eof();
       c.next()) {
    std::string folder = c.field(0).text();
    if (folder.empty()) continue;
    if (!folder.ends_with('/')) folder += '/';
    model.topic_folders.push_back(folder);
  }
}

}  // namespace

SiteModel read_site_model(store::Database& db) {
  SiteModel model;
  read_categories(db, model);
  count_articles(db, model);
  read_topic_folders(db, model);
  return model;
}

long sub_pages_written(const CheckedCategory& c) {
  return c.top_page > 0 ? c.top_page : 1;
}

long sub_pages_needed(const CheckedCategory& c) {
  // Rounds up: 25 articles at 10 a page give (25 + 9) / 10 = 3. A page size of 0 or less must not
  // reach the division.
  if (c.page_size <= 0 || c.articles == 0) return 1;
  return (c.articles + c.page_size - 1) / c.page_size;
}

std::string folder_of_file(const std::string& rel) {
  const size_t slash = rel.rfind('/');
  return slash == std::string::npos ? "" : rel.substr(0, slash + 1);
}

const CheckedCategory* date_folder_owner(const SiteModel& model, const std::string& folder) {
  // A sub-category's folder sits where a date folder would: the rows tell them apart.
  if (folder.empty() || model.chain_of_folder.contains(folder)) return nullptr;
  // Without its final "/", "public/news/20261201/" yields the parent "public/news/".
  const auto parent =
      model.chain_of_folder.find(folder_of_file(folder.substr(0, folder.size() - 1)));
  if (parent == model.chain_of_folder.end()) return nullptr;
  // at() finds the entry, as read_categories puts the chain of each mapped folder into by_chain
  // too. The pointer lasts no longer than the model.
  return &model.by_chain.at(parent->second);
}

bool written_by_engine(const SiteModel& model, const std::string& folder) {
  if (folder.empty() || model.chain_of_folder.contains(folder)) return true;
  if (date_folder_owner(model, folder)) return true;
  return std::find(model.topic_folders.begin(), model.topic_folders.end(), folder) !=
         model.topic_folders.end();
}

}  // namespace orvo::app::check
