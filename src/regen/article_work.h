// One article of a regeneration run: its pages and review page written anew,
// with the progress lines that report it. Shared by the run's own threads and
// by the servers that take part of another server's run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pages/article_pages.h"
#include "pages/category_pages.h"
#include "pages/page_values.h"

namespace orvo::regen {

// A stored name shown by the progress script: text of the innerHTML it
// sets, inside a string literal of a script element. Raw, a "</script>" in a
// title would end the script and run what follows.
std::string shown_in_script(const std::string& name);

// The category of one turn of the run, as its row gives it.
struct Turn {
  pages::CategoryTurn category;
  std::vector<std::string> ids;
  std::string name, templet;  // the article template, normalised
  long page_size = 0;
};

// The turn of the category `id` (its folder path not yet set).
Turn read_turn(publish::Desk& desk, const std::string& id);

// One article of a turn, with its place in the run's progress.
struct Job {
  pages::Article article;
  long counter = 0, total = 0;
};

// The article of the row (of store::articles::kJobColumns) as a job of the turn.
Job job_of_row(const store::Cursor& row, const Turn& t, long counter, long total);
// The article `news_id` as a job of the turn; nullopt when it is gone.
std::optional<Job> job_of_id(publish::Desk& desk, const Turn& t, std::int64_t news_id, long counter,
                             long total);

// Writes one article's pages ("1" in `types`) and review page ("5") on the
// desk of `v`, with its progress lines. Each article counts once, also
// when both are written.
void write_article(pages::PageValues& v, const Turn& t, const std::string& types, const Job& job);

}  // namespace orvo::regen
