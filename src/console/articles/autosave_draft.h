// Typing becomes a draft by itself: an editor text kept by the autosave
// (store/autosave.h) goes into the draft it is the text of, so that the
// draft lists and the draft's editor always hold the latest typing.
//
//   "new"      the first text holding a title or a body, of a user who may
//              keep drafts, makes a draft ("draft", author the user);
//   "draft:K"  changes draft K for a user who may change it, while it is not
//              published; its state stays (a scheduled draft goes out with
//              the latest text, one in review stays in review).
//
// Any other text, and any draft the user may not change, is kept in
// EditorAutosave alone, as before drafts. EditorAutosave keeps every text
// too: it is the fallback and what the editor offers back.
#pragma once

#include <cstdint>
#include <string>

#include "console/frame/frame.h"
#include "store/database.h"
#include "store/drafts.h"

namespace orvo::console {

struct AutosaveKept {
  std::string target;         // the target the text is kept under: "draft:K" once made
  std::int64_t draft_id = 0;  // the draft that holds the text now; 0 for none
};

// Keeps `fields` (the editor form, urlencoded) that `user` typed for
// `target` (a valid one) at `now`, in one transaction. A new article's text
// that made draft K is kept under "draft:K", and the user's "new" text goes:
// a new editor offers it no more.
AutosaveKept keep_autosave(store::Database& db, const ConsoleUser& user, const std::string& target,
                           const std::string& fields, const std::string& now);

// Whether `draft` holds the article fields of the kept text `fields`.
bool draft_holds(const store::drafts::Draft& draft, const std::string& fields);

}  // namespace orvo::console
