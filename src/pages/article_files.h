// Writing the files of an article (its pages and review pages) so that none
// outlives its row, and none built from an older row replaces one built from
// a newer: a delete or a move changes the row, then removes the old files
// under the date folder's exclusive lock (`store::lock_site_folder`, in the
// database when several servers share the site). A writer
// that read the row before that renames its finished file in under the
// folder's shared lock, and only if the row, read again then, still puts its
// files where this one goes and is still the version the page was built
// from. Either the file is in before the removal, which takes it, or the
// writer finds the row gone or moved and drops the file. A change of what
// the page shows (a Modify) counts up the row's version, then takes the
// folder's exclusive lock once before its own pages are written: a page of
// the version before is either in by then, and replaced by the Modify's,
// or finds the new version and is dropped. The database connection must
// have no read open (no cursor left running), or that read would be the one
// seen.
//
// The place is the article's `NewsID`, its category folder path
// ("news/sports/"), date folder, file name and the `RowVersion` the page
// was built from ("" to leave the version unchecked). A writer that knows
// no row (an empty `news_id`) writes its file as any page.
#pragma once

#include <filesystem>
#include <string>

#include "publish/desk.h"

namespace orvo::pages {

struct ArticlePlace {
  std::string news_id, folder_path, date_path, file_name;
  std::string row_version = "";  // "" leaves the version unchecked
};

// Writes the page file `file`, its trailer line and then its HTML, each
// ending a line, when the row of `place` still puts it there and is still of
// its version. Returns whether the file went in.
bool write_article_file(publish::Desk& desk, const ArticlePlace& place,
                        const std::filesystem::path& file, const std::string& trailer,
                        const std::string& html);

}  // namespace orvo::pages
