// The editor's unsaved text (EditorAutosave): one row per user and target,
// the editor form as it was last typed, kept until the article is stored or
// the user drops it.
//
// A target names what the editor had open: "new" (an article not stored
// yet), "news:N" (article N), "draft:K" (draft K); `is_target` tells them
// from anything else. `fields` is the form urlencoded as the browser sends
// it, `saved_at` the server's "YYYY-MM-DD HH:MM:SS". `where` is the
// caller's place, so that a failure names it.
#pragma once

#include <source_location>
#include <string>
#include <string_view>

#include "store/database.h"

namespace orvo::store::autosave {

using Where = std::source_location;

// Whether `target` is one of the three forms above (N and K whole numbers
// from 1, at most 18 digits).
bool is_target(std::string_view target);

// Stores the text of `user` for `target`, replacing the one kept before.
void save(Database& db, const std::string& user, const std::string& target,
          const std::string& saved_at, const std::string& fields, Where where = Where::current());
// SavedAt, Fields of the user's text for `target`; no row when none is kept.
Cursor read(Database& db, const std::string& user, const std::string& target,
            Where where = Where::current());
// Target, SavedAt, Fields of every text the user keeps, newest first.
Cursor of_user(Database& db, const std::string& user, Where where = Where::current());
// Drops the user's text for `target`; 1 when there was one.
int drop(Database& db, const std::string& user, const std::string& target,
         Where where = Where::current());

}  // namespace orvo::store::autosave
