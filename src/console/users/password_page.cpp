// The own-password page: every user changes his password by giving the old
// one; his other sessions end, this one goes on.
#include <map>

#include "console/frame/pages.h"
#include "console/users/user_form.h"
#include "store/password.h"
#include "store/users.h"

namespace orvo::console {

namespace {

constexpr const char* kPasswordPage = "password";

host::SiteAnswer show(Frame& frame, const std::map<std::string, std::string>& problems,
                      std::string_view notice, int status) {
  const Texts& t = frame.texts();
  View errors;
  for (const auto& [field, name] : problems) errors.set(field, t(name));
  View view = frame.view(t("OwnPasswordTitle"));
  view.set("errors", errors)
      .set("notice", notice.empty() ? "" : t(notice))
      .set("problem", problems.empty() ? "" : t("FormRefused"));
  return frame.page(kPasswordPage, view, status);
}

}  // namespace

host::SiteAnswer password_page(Frame& frame) {
  if (frame.request().method != "POST") return show(frame, {}, "", 200);
  const host::Request& f = frame.fields();
  const std::string old_password = f.value("OldPassword");
  const std::string fresh = f.value("NewPassword");
  const std::string& name = frame.user()->name;
  std::map<std::string, std::string> problems;
  if (fresh.empty())
    problems["NewPassword"] = "PasswordEmpty";
  else if (const char* problem = password_problem_name(fresh, name))
    problems["NewPassword"] = problem;
  if (fresh != f.value("NewPassword2")) problems["NewPassword2"] = "PasswordsDiffer";
  // Hashed before any lock is taken: it is slow on purpose.
  const std::string hash = problems.empty() ? store::hash_password(fresh) : "";
  store::Database& db = frame.db();
  db.transaction([&] {
    // Read under the user list's lock: a change made meanwhile by another session counts.
    store::users::lock_list(db);
    store::Cursor row = store::users::current_password(db, name);
    if (row.eof() || row.field("UserPassword").text() != frame.user()->password ||
        !store::verify_password(row.field("UserPassword").text(), old_password))
      problems["OldPassword"] = "OldPasswordWrong";
    if (!problems.empty()) return;
    store::users::set_password_of(db, hash, name);
  });
  if (!problems.empty()) return show(frame, problems, "", 422);
  if (host::SessionStore* sessions = frame.request().sessions) {
    sessions->erase_user(name, frame.request().session_id);
    sessions->set_value(frame.request().session_id, "UserPassword", hash);
  }
  return show(frame, {}, "PasswordChanged", 200);
}

}  // namespace orvo::console
