// The users page: administrators list, add, change and delete users. Every
// change is one transaction; a refused form comes back as typed, with the
// reason next to its field.
#include <algorithm>
#include <map>
#include <optional>
#include <string_view>

#include "console/frame/category_tree.h"
#include "console/frame/pages.h"
#include "console/users/user_form.h"
#include "store/password.h"
#include "store/users.h"

namespace orvo::console {

namespace {

constexpr const char* kAdmin = "Admin";

struct Outcome {
  std::map<std::string, std::string> problems;  // field -> text name
  std::string notice;                           // text name, when something was stored
};

// What the sessions learn of a stored change.
struct SessionChange {
  std::string old_name;  // the row's name before the change
  std::string new_name;  // "" when the user was deleted
  std::string new_hash;  // "" when the password stayed
};

long admins(store::Database& db) {
  return static_cast<long>(store::users::count_of_class(db, kAdmin).field(0).integer());
}

// The other sessions of a user end when his password changes, he is renamed
// or deleted; the session of the request itself follows the change.
void tell_sessions(const host::SiteRequest& request, const SessionChange& change) {
  if (!request.sessions) return;
  const bool renamed = change.new_name != change.old_name;
  if (!renamed && change.new_hash.empty()) return;
  const bool own = request.session && request.session->count("UserName") &&
                   request.session->at("UserName") == change.old_name;
  const std::string keep = own && !change.new_name.empty() ? request.session_id : "";
  request.sessions->erase_user(change.old_name, keep);
  if (keep.empty()) return;
  if (renamed) request.sessions->set_value(keep, "UserName", change.new_name);
  if (!change.new_hash.empty()) request.sessions->set_value(keep, "UserPassword", change.new_hash);
}

Outcome save_user(Frame& frame, const UserForm& form) {
  Outcome out{user_form_problems(form), ""};
  if (!out.problems.empty()) return out;
  store::Database& db = frame.db();
  std::optional<SessionChange> change;
  // Hashed before any lock is taken: it is slow on purpose.
  const std::string hash = form.password.empty() ? "" : store::hash_password(form.password);
  db.transaction([&] {
    // Checked and written under the user list's lock, so two forms cannot both pass.
    store::users::lock_list(db);
    if (!store::users::other_with_name(
             db, form.name, form.user_id.empty() ? store::Value() : store::Value(form.user_id))
             .eof()) {
      out.problems["UserName"] = "UserNameTaken";
      return;
    }
    const std::string keys = system_set_of(form);
    const std::string categories = categories_of(form);
    if (form.user_id.empty()) {
      store::users::insert(db, form.name, hash, form.user_class, keys, categories);
      out.notice = "UserAdded";
      return;
    }
    store::Cursor row = store::users::name_and_class(db, form.user_id);
    if (row.eof()) {
      out.problems["UserName"] = "UserGone";
      return;
    }
    if (row.field("Purview").text() == kAdmin && form.user_class != kAdmin && admins(db) <= 1) {
      out.problems["Purview"] = "LastAdmin";
      return;
    }
    change = SessionChange{row.field("UserName").text(), form.name, hash};
    store::users::update(db, form.name, form.user_class, keys, categories, form.user_id);
    if (!hash.empty()) store::users::set_password(db, hash, form.user_id);
    out.notice = "UserChanged";
  });
  if (change) tell_sessions(frame.request(), *change);
  return out;
}

Outcome delete_user(Frame& frame, const std::string& user_id) {
  Outcome out;
  store::Database& db = frame.db();
  std::string name;
  db.transaction([&] {
    // The last administrator is counted under the same lock as a change's.
    store::users::lock_list(db);
    store::Cursor row = store::users::name_and_class(db, user_id);
    if (row.eof()) {
      out.problems["Delete"] = "UserGone";
      return;
    }
    // The site must keep someone who can manage its users.
    if (row.field("Purview").text() == kAdmin && admins(db) <= 1) {
      out.problems["Delete"] = "LastAdminDelete";
      return;
    }
    name = row.field("UserName").text();
    store::users::remove(db, user_id);
    out.notice = "UserDeleted";
  });
  if (!name.empty()) tell_sessions(frame.request(), {name, "", ""});
  return out;
}

View user_rows(Frame& frame) {
  const Texts& t = frame.texts();
  View rows = View::list();
  store::Cursor row = store::users::all(frame.db());
  for (; !row.eof(); row.next()) {
    const std::string user_class = row.field("Purview").text();
    rows.add(
        View()
            .set("id", row.field("UserID").text())
            .set("name", row.field("UserName").text())
            .set("class", user_class.empty() ? t("ClassOrdinary") : user_class)
            .set("keys", row.field("SystemSet").text())
            .set("edit_url", "/admin/base/UserManage.asp?UserID=" + row.field("UserID").text()));
  }
  return rows;
}

View key_groups(const Texts& t, const UserForm& form) {
  View groups = View::list();
  for (const char* group : {"Own", "Others", "Topics", "Markup"}) {
    View keys = View::list();
    int n = 0;
    for (const PermissionKey& key : permission_keys()) {
      if (std::string_view(key.group) != group) continue;
      const bool on = std::find(form.keys.begin(), form.keys.end(), key.key) != form.keys.end();
      keys.add(View()
                   .set("key", key.key)
                   .set("id", std::string("key-") + group + "-" + std::to_string(++n))
                   .set("label", t(key.label))
                   .set("checked", on));
    }
    groups.add(View().set("legend", t(std::string("KeyGroup") + group)).set("keys", keys));
  }
  return groups;
}

View class_choices(const Texts& t, const std::string& chosen) {
  View items = View::list();
  const struct {
    const char* value;
    const char* label;
  } choices[] = {{"", "ClassOrdinary"}, {"IUser", "ClassIUser"}, {"Admin", "ClassAdmin"}};
  for (const auto& c : choices)
    items.add(
        View().set("value", c.value).set("label", t(c.label)).set("selected", chosen == c.value));
  return items;
}

// Each role with the class and keys the page's script ticks when it is chosen.
View role_choices(const Texts& t, const UserForm& form) {
  const std::string current = role_of(form);
  View items = View::list();
  for (const Role& role : roles()) {
    std::string keys;
    for (const std::string& key : role.keys) keys += (keys.empty() ? "" : " ") + key;
    items.add(View()
                  .set("value", role.name)
                  .set("label", t(role.label))
                  .set("purview", role.user_class)
                  .set("keys", keys)
                  .set("selected", current == role.name));
  }
  items.add(View()
                .set("value", kCustomRole)
                .set("label", t("RoleCustom"))
                .set("custom", true)
                .set("selected", current == kCustomRole));
  return items;
}

View category_choices(Frame& frame, const UserForm& form) {
  View items = View::list();
  for (const CategoryNode& node : category_tree(frame.db()))
    items.add(View()
                  .set("id", node.id)
                  .set("name", indent_of(node.depth) + node.name)
                  .set("checked", std::find(form.categories.begin(), form.categories.end(),
                                            node.id) != form.categories.end()));
  return items;
}

std::optional<UserForm> stored_form(Frame& frame, const std::string& user_id) {
  store::Cursor row = store::users::form_row(frame.db(), user_id);
  if (row.eof()) return std::nullopt;
  return user_form_of_row(row.field("UserID").text(), row.field("UserName").text(),
                          row.field("Purview").text(), row.field("SystemSet").text(),
                          row.field("CategoryID").text());
}

host::SiteAnswer show(Frame& frame, const UserForm& form, const Outcome& outcome, int status) {
  const Texts& t = frame.texts();
  View problems;
  for (const auto& [field, name] : outcome.problems) problems.set(field, t(name));
  View view = frame.view(t("UsersTitle"));
  view.set("users", user_rows(frame))
      .set("notice", outcome.notice.empty() ? "" : t(outcome.notice))
      .set("problem", outcome.problems.empty() ? "" : t("FormRefused"))
      .set("errors", problems)
      .set("form", View()
                       .set("user_id", form.user_id)
                       .set("is_new", form.user_id.empty())
                       .set("name", form.name)
                       .set("legend", form.user_id.empty() ? t("AddUser")
                                                           : t.format("ChangeUser", {form.name})))
      .set("roles", role_choices(t, form))
      .set("classes", class_choices(t, form.user_class))
      .set("groups", key_groups(t, form))
      .set("categories", category_choices(frame, form));
  return frame.page("users", view, status);
}

host::SiteAnswer refuse(Frame& frame) {
  View view = frame.view(frame.texts()("UsersTitle"));
  view.set("problem", frame.texts()("UsersAdminOnly"));
  return frame.page("message", view, 403);
}

}  // namespace

host::SiteAnswer users_page(Frame& frame) {
  if (frame.user()->purview != kAdmin) return refuse(frame);
  const std::string action = frame.fields().value("action");
  if (frame.request().method == "POST" && action == "delete") {
    const Outcome outcome = delete_user(frame, frame.fields().value("UserID"));
    return show(frame, UserForm{}, outcome, outcome.problems.empty() ? 200 : 422);
  }
  if (frame.request().method == "POST" && action == "save") {
    UserForm form = user_form_of(frame.fields());
    const Outcome outcome = save_user(frame, form);
    if (!outcome.problems.empty()) return show(frame, form, outcome, 422);
    return show(frame, UserForm{}, outcome, 200);
  }
  const std::string user_id = frame.fields().value("UserID");
  if (!user_id.empty())
    if (const std::optional<UserForm> stored = stored_form(frame, user_id))
      return show(frame, *stored, {}, 200);
  return show(frame, UserForm{}, {}, 200);
}

}  // namespace orvo::console
