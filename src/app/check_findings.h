// What `orvopro check` found: the problems as printed lines, and what a
// repair needs to mend each of them.
//
// A problem is a kind ("missing-page"), the row it concerns ("NewsID=12")
// and, when it is about a file, the file relative to the site root.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace orvo::app::check {

struct Problem {
  std::string kind, subject, file;
};

struct Findings {
  std::vector<Problem> problems;
  // What a repair writes again: "1" article pages, "5" the review page.
  std::map<std::int64_t, std::string> article_pages;
  std::map<std::int64_t, std::vector<long>> review_pages;  // review pages after the first
  std::set<std::string> category_pages;                    // category IDs whose pages go again
  std::set<std::string> renumber;         // category IDs whose sub-page numbers go again
  std::vector<std::string> orphans;       // page files without a row, below the site root
  std::vector<std::string> temp_files;    // left temporary files, below the site root
  std::vector<std::int64_t> search_rows;  // NewsIDs whose index rows go again
  long articles = 0, files = 0;

  void add(std::string kind, std::string subject, std::string file = "") {
    problems.push_back({std::move(kind), std::move(subject), std::move(file)});
  }
};

}  // namespace orvo::app::check
