// A user as the users page edits it: name, new password, role, class, permission
// keys and, for an "IUser", the categories he may move articles into; read
// from the posted form and checked field by field before anything is stored.
//
// Permission keys are stored in `UserManage.SystemSet` joined by ",", which
// the engine's containment test reads; the categories in
// `UserManage.CategoryID` as IDs joined by ",".
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/web_host.h"

namespace orvo::console {

struct PermissionKey {
  const char* key;    // "news|he|del"
  const char* group;  // "Own", "Others", "Topics" or "Markup"
  const char* label;  // the text name, without "console_"
};

// Every key the engine asks for, grouped, in the order the page shows them.
const std::vector<PermissionKey>& permission_keys();

struct UserForm {
  std::string user_id;  // "" for a new user
  std::string name;
  std::string password;                 // "" keeps the stored one (a new user needs one)
  std::string user_class;               // "Admin", "IUser" or "" (ordinary)
  std::vector<std::string> keys;        // chosen keys, in `permission_keys` order
  std::vector<std::string> categories;  // category IDs, for an IUser
};

// Roles: a class and keys chosen together. No column stores a role: a user
// whose class and keys equal a role's has that role, any other is "custom".
struct Role {
  const char* name;               // "writer", "editor", "administrator"
  const char* user_class;         // Purview
  std::vector<std::string> keys;  // in `permission_keys` order
  const char* label;              // the text name
};
inline constexpr const char* kCustomRole = "custom";
const std::vector<Role>& roles();
std::string role_of(const UserForm& form);
// Gives the form the role's class and keys; false (and the form unchanged)
// for "custom" or any other name.
bool apply_role(UserForm& form, std::string_view role_name);

// The form posted as UserID, UserName, NewPassword, Role, Purview, Key
// (repeated) and MoveCategory (repeated); a Role other than "custom" sets
// Purview and the keys. Names and passwords are taken as typed.
UserForm user_form_of(const host::Request& fields);

// The stored row's values, shown for a change.
UserForm user_form_of_row(std::string user_id, std::string name, std::string user_class,
                          const std::string& system_set, const std::string& categories);

std::string system_set_of(const UserForm& form);
std::string categories_of(const UserForm& form);

// The text name of what makes `password` unfit for `user_name` (the rule of
// `store::password_problem`); null when it is fit.
const char* password_problem_name(std::string_view password, std::string_view user_name);

// What is wrong with the form by field ("UserName", "NewPassword",
// "Purview", "MoveCategory"), as text names; empty when it may be stored.
// The checks that need the table (a taken name, the last administrator) are
// the page's.
std::map<std::string, std::string> user_form_problems(const UserForm& form);

}  // namespace orvo::console
