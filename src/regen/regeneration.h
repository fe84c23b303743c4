// The regeneration run: every page of the selected categories (and a
// period) written anew from the stored articles, with a progress box that
// the browser shows while the run works.
#pragma once

#include "front/context.h"

namespace orvo::regen {

// Renumbers the sub-pages of each selected category (`CategoryID`, one field
// per category), regenerates the article pages ("1" in `reType`), review pages
// ("5"), index pages and sub-pages ("2", "3") and the site index ("4") of the
// articles in the period `sTime`..`eTime`, then ends the request. Article and
// review pages are written on `Context::jobs` threads; the result page, the
// event log and the files are those of a run on one.
void refpages(front::Context& ctx);

}  // namespace orvo::regen
