/*
 * Answers each draft question from the user's keys in layers: opening rests on changing or
 * publishing, and changing one's own draft rests on keeping.
 */
#include "console/articles/draft_rights.h"

#include "front/permission.h"

namespace orvo::console {

namespace {

bool holds(const ConsoleUser& user, std::string_view key) {
  return front::holds_permission(user.purview, user.system_set, key);
}

}  // namespace

bool may_keep_drafts(const ConsoleUser& user) {
  return holds(user, "news|draft") || holds(user, "news|add");
}

bool may_change_draft(const ConsoleUser& user, const store::drafts::Draft& draft) {
  // Authorship alone is not enough: an author who has lost both keeping keys falls through to the
  // key for anyone's drafts.
  if (draft.author == user.name && may_keep_drafts(user)) return true;
  return holds(user, "news|he|draft");
}

bool may_publish(const ConsoleUser& user) {
  return holds(user, "news|add") && holds(user, "news|auditing");
}

bool may_open_draft(const ConsoleUser& user, const store::drafts::Draft& draft) {
  return may_change_draft(user, draft) || may_publish(user);
}

}  // namespace orvo::console
