/*
 * Keeps unsaved editor text in EditorAutosave, one row for each pair of user name and target. A
 * save replaces the row of its pair, and reading or dropping finds it by the same pair. None of
 * these calls is_target, so the caller checks a target before storing under it.
 */
#include "store/autosave.h"

#include <algorithm>

namespace orvo::store::autosave {

namespace {

// Any 18 digits fit a signed 64-bit integer. Refusing a leading 0 leaves one spelling for each
// number: "7" passes, "07" and "0" do not, so one article cannot have two targets.
bool whole_id(std::string_view digits) {
  return !digits.empty() && digits.size() <= 18 && digits.front() != '0' &&
         std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool is_target(std::string_view target) {
  if (target == "new") return true;
  for (const std::string_view kind : {"news:", "draft:"})
    if (target.starts_with(kind)) return whole_id(target.substr(kind.size()));
  return false;
}

void save(Database& db, const std::string& user, const std::string& target,
          const std::string& saved_at, const std::string& fields, Where where) {
  // One statement: two saves of one text at once leave one row, the later.
  db.execute(
      "INSERT INTO EditorAutosave (UserName, Target, SavedAt, Fields) VALUES (?, ?, ?, ?) "
      "ON CONFLICT (UserName, Target) DO UPDATE SET SavedAt = excluded.SavedAt, "
      "Fields = excluded.Fields",
      {user, target, saved_at, fields}, where);
}

Cursor read(Database& db, const std::string& user, const std::string& target, Where where) {
  return db.query("SELECT SavedAt, Fields FROM EditorAutosave WHERE UserName = ? AND Target = ?",
                  {user, target}, where);
}

Cursor of_user(Database& db, const std::string& user, Where where) {
  return db.query(
      "SELECT Target, SavedAt, Fields FROM EditorAutosave WHERE UserName = ? "
      "ORDER BY SavedAt DESC, Target",
      {user}, where);
}

int drop(Database& db, const std::string& user, const std::string& target, Where where) {
  return db.execute("DELETE FROM EditorAutosave WHERE UserName = ? AND Target = ?", {user, target},
                    where);
}

}  // namespace orvo::store::autosave
