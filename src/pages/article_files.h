// Writing the files of an article (its pages and review pages) so that none
// outlives its row: a delete or a move changes the row, then removes the old
// files under the date folder's exclusive lock (`FileStore::lock_folder`). A
// writer that read the row before that renames its finished file in under
// the folder's shared lock, and only if the row, read again then, still puts
// its files where this one goes. Either the file is in before the removal,
// which takes it, or the writer finds the row gone or moved and drops the
// file. The database connection must have no read open (no cursor left
// running), or that read would be the one seen.
//
// The place is the article's `NewsID`, its category folder path
// ("news/sports/"), date folder and file name. A writer that knows no row
// (an empty `news_id`) writes its file as any page.
#pragma once

#include <filesystem>
#include <string>

#include "front/context.h"

namespace orvo::pages {

struct ArticlePlace {
  std::string news_id, folder_path, date_path, file_name;
};

// Writes the page file `file`, its trailer line and then its HTML, each
// ending a line, when the row of `place` still puts it there. Returns
// whether the file went in.
bool write_article_file(front::Context& ctx, const ArticlePlace& place,
                        const std::filesystem::path& file, const std::string& trailer,
                        const std::string& html);

}  // namespace orvo::pages
