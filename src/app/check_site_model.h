// The categories and topics of a site as the check needs them: where each
// category's pages go (named by the engine's own site/ code), its page size
// and how many articles it holds, read with a few set-based queries.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "store/database.h"

namespace orvo::app::check {

struct CheckedCategory {
  std::string id, chain;
  std::string folder;  // below the site root, ending in "/"; "" when unusable
  std::string stem, ext;
  std::string unusable;  // why its folder cannot be named; "" when it can
  long page_size = 0;
  long articles = 0;
  long top_page = 0;                 // max(PageNo) of its articles; 0 when none
  std::map<long, long> page_counts;  // articles per PageNo
};

struct SiteModel {
  std::map<std::string, CheckedCategory> by_chain;
  std::map<std::string, std::string> chain_of_folder;  // folder -> chain
  std::vector<std::string> topic_folders;              // below the site root, ending in "/"
};

SiteModel read_site_model(store::Database& db);

// The sub-pages a category has as its PageNo columns say, as the engine's
// bulk writers link them: the highest page number, 1 when it has no article.
long sub_pages_written(const CheckedCategory& c);
// The sub-pages its article count and page size call for (at least 1).
long sub_pages_needed(const CheckedCategory& c);

// Whether the engine writes files into `folder` (below the site root, ending
// in "/", "" for the root itself): a category folder, a date folder of one,
// a topic folder or the root. Only files of these may be removed.
bool written_by_engine(const SiteModel& model, const std::string& folder);

// The category whose date folder is `folder`; null when it is none's.
const CheckedCategory* date_folder_owner(const SiteModel& model, const std::string& folder);

// The folder of a file path below the site root, with its "/".
std::string folder_of_file(const std::string& rel);

}  // namespace orvo::app::check
