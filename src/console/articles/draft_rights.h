// Who may do what with drafts, by the user's keys (substring test, class
// "Admin" holds all):
//
//   keep      "news|draft" or "news|add": make drafts and change one's own;
//   change    a draft of one's own with `keep`, or anyone's with "news|he|draft";
//   publish   "news|add" and "news|auditing": publish a draft now or schedule it
//             (a holder of "news|add" alone stores his own draft as any ADD
//             of his: not approved);
//   open      `change`, or `publish` (the reviewers of submitted drafts).
#pragma once

#include "console/frame/frame.h"
#include "store/drafts.h"

namespace orvo::console {

bool may_keep_drafts(const ConsoleUser& user);
bool may_change_draft(const ConsoleUser& user, const store::drafts::Draft& draft);
bool may_publish(const ConsoleUser& user);
bool may_open_draft(const ConsoleUser& user, const store::drafts::Draft& draft);

}  // namespace orvo::console
