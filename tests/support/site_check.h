// Whether an instance's database and its public pages agree, as they must
// after any run of requests that has come to rest (also after a crash and one
// regeneration): used by the crash tests and by the soak.
//
// It finds: a database that fails SQLite's integrity check; an article row
// without its first page or first review page; a page file that is empty or
// torn (its text, trailing white space aside, does not end with `closing`);
// an article or review page in a date folder with no row; a temporary file
// that a write left; a category sub-page (`PageNo`) holding more articles
// than its category's `PageSize`.
#pragma once

#include <string>
#include <vector>

#include "app/instance.h"

namespace orvo::testing {

struct SiteCheck {
  long articles = 0;                  // rows of News
  long pages = 0;                     // page files looked at
  std::vector<std::string> problems;  // one line each
};

SiteCheck check_site(const app::InstancePaths& paths, const std::string& closing = "</html>");

// The temporary files of page writes below `root`.
std::vector<std::string> temp_files_below(const std::filesystem::path& root);

}  // namespace orvo::testing
