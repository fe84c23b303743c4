/*
 * Builds a `UserForm` from a post or from a stored row, checks it, and turns its keys and
 * categories into the comma-joined text of their columns. The table in `permission_keys` ties this
 * together: key lists are built by walking it, so they share one order and can be compared with
 * `==`. Roles rest on that, being recognised by class and key list and applied by overwriting
 * both. A posted form should pass `user_form_problems` before its values are stored.
 */
#include "console/users/user_form.h"

#include <algorithm>

#include "base/text.h"
#include "store/password.h"

namespace orvo::console {

namespace {

// Compared with `size()`, so it counts bytes: a letter stored as two bytes uses up two of the 50.
constexpr size_t kLongestName = 50;

// Items are numbered from 1, and a count of 0 gives an empty list.
std::vector<std::string> items_of(const host::Request& fields, const char* name) {
  std::vector<std::string> items;
  for (int i = 1; i <= fields.count(name); ++i) items.push_back(fields.item(name, i));
  return items;
}

bool has(const std::vector<std::string>& items, const std::string& item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

// Only the known keys, in their own order, so that nothing else lands in SystemSet.
std::vector<std::string> known_keys(const std::vector<std::string>& chosen) {
  // Walking the table and not the input also removes duplicates: "specialty|delspecialty",
  // "news|add", "news|add" and an unknown key become "news|add", "specialty|delspecialty".
  std::vector<std::string> keys;
  for (const PermissionKey& key : permission_keys())
    if (has(chosen, key.key)) keys.emplace_back(key.key);
  return keys;
}

// At most nine digits, so the largest ID, 999999999, fits a 32-bit integer. Digits alone also keep
// a comma out of the joined list.
bool plain_id(const std::string& id) {
  return !id.empty() && id.size() < 10 &&
         std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ",") + item;
  return out;
}

}  // namespace

const char* password_problem_name(std::string_view password, std::string_view user_name) {
  switch (store::password_problem(password, user_name)) {
    case store::PasswordProblem::kNone:
      return nullptr;
    case store::PasswordProblem::kTooShort:
      return "PasswordShort";
    case store::PasswordProblem::kIsUserName:
      return "PasswordIsName";
  }
  return nullptr;
}

const std::vector<PermissionKey>& permission_keys() {
  // Reordering these rows reorders the key lists built from them, and so the text that
  // `system_set_of` gives.
  static const std::vector<PermissionKey> keys = {
      {"news|add", "Own", "KeyAdd"},
      {"news|modify", "Own", "KeyModify"},
      {"news|del", "Own", "KeyDel"},
      {"news|move", "Own", "KeyMove"},
      {"news|auditing", "Own", "KeyAuditing"},
      {"news|unaumodifyed", "Own", "KeyUnaudit"},
      {"news|draft", "Own", "KeyDraft"},
      {"news|he|modify", "Others", "KeyModify"},
      {"news|he|del", "Others", "KeyDel"},
      {"news|he|move", "Others", "KeyMove"},
      {"news|he|auditing", "Others", "KeyAuditing"},
      {"news|he|unaumodifyed", "Others", "KeyUnaudit"},
      {"news|he|draft", "Others", "KeyOthersDraft"},
      {"specialty|addspecialty", "Topics", "KeyTopicAdd"},
      {"specialty|modifyspecialty", "Topics", "KeyTopicModify"},
      {"specialty|delspecialty", "Topics", "KeyTopicDel"},
      {"specialty|updatespecialty", "Topics", "KeyTopicUpdate"},
      {"news|unfiltered", "Markup", "KeyUnfiltered"},
  };
  return keys;
}

const std::vector<Role>& roles() {
  // The order here does not matter, as `known_keys` sorts the list, but a key absent from the
  // table would be dropped without notice. "news|unfiltered" is not among these, so an editor who
  // is given it becomes "custom".
  static const std::vector<std::string> editor = {"news|draft",
                                                  "news|he|draft",
                                                  "news|add",
                                                  "news|modify",
                                                  "news|he|modify",
                                                  "news|del",
                                                  "news|he|del",
                                                  "news|move",
                                                  "news|he|move",
                                                  "news|auditing",
                                                  "news|he|auditing",
                                                  "specialty|addspecialty",
                                                  "specialty|modifyspecialty",
                                                  "specialty|delspecialty",
                                                  "specialty|updatespecialty"};
  static const std::vector<Role> presets = {
      {"writer", "", known_keys({"news|draft"}), "RoleWriter"},
      {"editor", "", known_keys(editor), "RoleEditor"},
      {"administrator", "Admin", known_keys(editor), "RoleAdministrator"},
  };
  return presets;
}

// Editor and administrator hold the same keys, and the class tells them apart. An ordinary user
// with just "news|draft" is a writer; adding "news|add" makes him "custom".
std::string role_of(const UserForm& form) {
  for (const Role& role : roles())
    if (form.user_class == role.user_class && known_keys(form.keys) == role.keys) return role.name;
  return kCustomRole;
}

bool apply_role(UserForm& form, std::string_view role_name) {
  for (const Role& role : roles())
    if (role_name == role.name) {
      form.user_class = role.user_class;
      form.keys = role.keys;
      return true;
    }
  return false;
}

UserForm user_form_of(const host::Request& fields) {
  UserForm form;
  form.user_id = std::string(text::trim(fields.value("UserID")));
  form.name = fields.value("UserName");
  form.password = fields.value("NewPassword");
  form.user_class = fields.value("Purview");
  form.keys = known_keys(items_of(fields, "Key"));
  // Taken unchecked, unlike the keys; `user_form_problems` tests them.
  form.categories = items_of(fields, "MoveCategory");
  // A role chosen stands for its class and keys, whatever was ticked; a
  // custom one (or none) keeps them as ticked.
  apply_role(form, fields.value("Role"));
  return form;
}

UserForm user_form_of_row(std::string user_id, std::string name, std::string user_class,
                          const std::string& system_set, const std::string& categories) {
  // The password stays empty, which for a stored user means no change.
  UserForm form;
  form.user_id = std::move(user_id);
  form.name = std::move(name);
  form.user_class = std::move(user_class);
  // The engine grants a key that occurs anywhere in the list; so does the page.
  for (const PermissionKey& key : permission_keys())
    if (system_set.find(key.key) != std::string::npos) form.keys.emplace_back(key.key);
  // Blanks and empty pieces are dropped: "3, 7,,9" gives "3", "7" and "9".
  for (const std::string& id : text::split(categories, ','))
    if (!text::trim(id).empty()) form.categories.emplace_back(text::trim(id));
  return form;
}

std::string system_set_of(const UserForm& form) {
  return joined(form.keys);
}

// For any class but "IUser" the result is empty, even if categories were posted.
std::string categories_of(const UserForm& form) {
  return form.user_class == "IUser" ? joined(form.categories) : "";
}

std::map<std::string, std::string> user_form_problems(const UserForm& form) {
  std::map<std::string, std::string> problems;
  // Where `char` is signed, bytes from 0x80 up are negative and would pass for control characters
  // without the cast.
  const bool control = std::any_of(form.name.begin(), form.name.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x20; });
  // A name of blanks alone is reported as empty, while "ann " with its trailing blank is reported
  // as bad.
  if (text::trim(form.name).empty())
    problems["UserName"] = "UserNameEmpty";
  else if (form.name != text::trim(form.name) || control || form.name.size() > kLongestName)
    problems["UserName"] = "UserNameBad";
  // An empty password is a problem for a new user only; one that was typed is checked in both
  // cases.
  if (form.user_id.empty() && form.password.empty())
    problems["NewPassword"] = "PasswordEmpty";
  else if (!form.password.empty())
    if (const char* problem = password_problem_name(form.password, form.name))
      problems["NewPassword"] = problem;
  if (form.user_class != "Admin" && form.user_class != "IUser" && !form.user_class.empty())
    problems["Purview"] = "ClassBad";
  // An empty list passes, and the test applies to every class, not just "IUser".
  if (!std::all_of(form.categories.begin(), form.categories.end(), plain_id))
    problems["MoveCategory"] = "CategoriesBad";
  return problems;
}

}  // namespace orvo::console
