// Writing the files of an article (its pages and review pages) so that none
// outlives its row: a delete or a move changes the row, then removes the old
// files, each under the database's write lock. A writer that read the row
// before that renames its finished file in under the same lock, and only if
// the row still puts its files where this one goes. Either the file is in
// before the removal, which takes it, or the writer finds the row gone or
// moved and drops the file.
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
