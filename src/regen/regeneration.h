// The regeneration run: every page of the selected categories (and a
// period) written anew from the stored articles, with a progress box that
// the browser shows while the run works.
#pragma once

#include <string>
#include <vector>

#include "publish/desk.h"

namespace orvo::regen {

// What a run is asked to write, as the regeneration form gives it.
struct RunOrder {
  std::vector<std::string> categories;  // the selected category IDs
  // "1" article pages, "5" review pages, "2" index pages, "3" sub-pages, "4" the site index
  std::string types;
  std::string from, to;       // the period's bounds as dates ("" for every article)
  std::string first_counter;  // where the progress count starts ("ix"); "" for 0
};

// How a run went: it did all it was asked only when nothing failed.
struct RunOutcome {
  long pages_not_written = 0;  // their building failed; the old files stay
  long failures = 0;           // failure lines the run reported, those pages' among them
  std::string lost;            // why the connection went, when the run ended for it; "" else

  bool succeeded() const { return failures == 0 && pages_not_written == 0 && lost.empty(); }
};

// Whether every selected category's folder names and extension are plain
// names: all are checked before the first page is written.
bool selected_folders_plain(publish::Desk& desk, const std::vector<std::string>& categories);

// Renumbers the sub-pages of each selected category, then writes the pages
// of the order's types for the articles of the period, then the sitemap, with
// the progress box on the desk's output. Article and review pages are
// written on `Desk::jobs` threads; the output, the event log and the files
// are those of a run on one. Throws `Failure` on a period it cannot read.
// A lost connection ends the run where it is. When anything failed, the
// output's last line says how many pages were not written; the outcome
// has the counts for the result's message box.
RunOutcome refpages(publish::Desk& desk, const RunOrder& order);

// The message of a run that did not succeed: the pages not written, the
// failures and the lost connection, in the desk's language.
std::string failed_run_message(publish::Desk& desk, const RunOutcome& outcome);

}  // namespace orvo::regen
