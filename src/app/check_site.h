// `orvopro check DIR [--repair]`: whether an instance's site matches its
// database. Each problem is one line, "KIND ROW [FILE]", e.g.
//
//   missing-page NewsID=12 public/news/20261201/091500.htm
//   orphan-page CategoryID=3 public/news/20261201/101010.htm
//   overfull-sub-page CategoryID=3 PageNo=1 articles=12 PageSize=10
//   search-row-missing NewsID=12
//
// then a summary line starting "check:". With `repair`, what may be mended
// is (app/check_repair.h) and the site is checked again. Refuses to repair
// while a regeneration run beats in the work table (store/work.h): a run on
// several servers is rewriting the same pages. A run of one server leaves no
// row there; a repair beside it is safe all the same, as every page is
// written through the row-checking writer (pages/article_files.h) and every
// removal is decided under the folder's exclusive lock.
#pragma once

#include <filesystem>
#include <iosfwd>

namespace orvo::app {

struct CheckOptions {
  bool repair = false;
};

// Exit status: 0 clean (after a repair: clean once repaired), 1 problems
// left, 2 when the check could not run or the repair was refused.
int check_site(const std::filesystem::path& dir, const CheckOptions& options, std::ostream& out,
               std::ostream& err);

}  // namespace orvo::app
