// The users page over HTTP: only administrators reach it; a user made there
// logs in with the keys he was given and no others; the last administrator
// stays; refused forms come back as typed with the reason by the field; a
// new password ends the user's other sessions.
#include <gtest/gtest.h>
#include <re2/re2.h>

#include "console/console_site.h"
#include "store/database.h"
#include "store/password.h"

namespace orvo::testing {
namespace {

// The same address serves the form and the list on GET and takes every change on POST, told apart
// by the "action" field ("save" or "delete").
constexpr const char* kPage = "/admin/base/UserManage.asp";

// Each test gets a fresh site with the administrator logged in. It acts through HTTP but checks
// the outcome over its own connection to the database file, so a page that only claims success
// does not pass.
class ConsoleUsersTest : public ::testing::Test {
 protected:
  ConsoleUsersTest() : db(store::Database::open(site.paths().db)) { site.log_in(); }

  // Gives "" when no such user exists; the tests rely on that to show that a user was refused or
  // is gone.
  std::string user_id(const std::string& name) {
    store::Cursor row = db.query("SELECT UserID FROM UserManage WHERE UserName = ?", {name});
    return row.eof() ? "" : row.field("UserID").text();
  }
  long users() { return db.query("SELECT COUNT(*) FROM UserManage").field(0).integer(); }
  long articles() { return db.query("SELECT COUNT(*) FROM News").field(0).integer(); }

  // Takes the form by value so that "action" can be added to it. Params is a multimap, so a field
  // given twice, such as "Key", is sent twice. The request goes out under whichever login the site
  // made last.
  httplib::Result save(httplib::Params form) {
    form.emplace("action", "save");
    return site.post(kPage, form);
  }

  // A GET with another session's cookie.
  httplib::Result get_as(const std::string& cookie, const std::string& path) {
    // A separate client leaves the site's current session alone. httplib does not follow redirects
    // unless told to, so a 302 reaches the test as it is.
    httplib::Client c("127.0.0.1", site.port());
    return c.Get(path, {{"Cookie", cookie}});
  }

  // Must stay declared before db: the constructor opens db from this site's paths, and on
  // destruction db closes before the site goes.
  ConsoleSite site;
  store::Database db;
};

TEST_F(ConsoleUsersTest, AUserWithOnlyAddMayAddButNotDelete) {
  // One of the two keys sent does not exist. The form is still accepted, and only "news|add" is
  // stored.
  auto res = save({{"UserName", "ed"},
                   {"NewPassword", "password of ed"},
                   {"Purview", ""},
                   {"Key", "news|add"},
                   {"Key", "not|a|key"}});
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200) << res->body;
  EXPECT_TRUE(has_id(res->body, "notice"));
  {
    store::Cursor row =
        db.query("SELECT UserPassword, Purview, SystemSet FROM UserManage WHERE UserName = 'ed'");
    ASSERT_FALSE(row.eof());
    // The column is checked through verify_password, because the stored text need not equal the
    // password typed.
    EXPECT_TRUE(store::verify_password(row.field("UserPassword").text(), "password of ed"));
    EXPECT_EQ(row.field("Purview").text(), "");
    EXPECT_EQ(row.field("SystemSet").text(), "news|add");
  }  // the open cursor would keep this connection's view of the file

  // From here on the site's requests carry ed's session instead of the administrator's.
  site.log_in("ed", "password of ed");
  auto added =
      site.post("/admin/news/NewsSave.asp",
                {{"result", "ADD"}, {"CategoryID", "1"}, {"Title", "Mine"}, {"Content", "body"}});
  ASSERT_TRUE(added);
  EXPECT_EQ(added->status, 200);
  // Exactly one article must exist here, since the next query takes its NewsID without a WHERE.
  ASSERT_EQ(articles(), 1) << added->body;
  const std::string id = db.query("SELECT NewsID FROM News").field(0).text();
  auto deleted = site.post("/admin/news/NewsSave.asp",
                           {{"result", "exe"}, {"exe", "del"}, {"CategoryID", "1"}, {"DelID", id}});
  ASSERT_TRUE(deleted);
  EXPECT_NE(deleted->body.find("You do not have the permission for this action."),
            std::string::npos);
  EXPECT_EQ(articles(), 1);
  // Nor may he manage users.
  auto page = site.get(kPage);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 403);
  EXPECT_NE(page->body.find("Only administrators"), std::string::npos);
  // The form is also posted directly: a refusal that covered only the GET would still let him
  // create an administrator.
  auto post = save({{"UserName", "eve"}, {"NewPassword", "x"}, {"Purview", "Admin"}});
  ASSERT_TRUE(post);
  EXPECT_EQ(post->status, 403);
  EXPECT_EQ(user_id("eve"), "");
}

TEST_F(ConsoleUsersTest, TheListAndAChangeShowTheStoredKeysAndCategories) {
  // Written straight into the table to give the page a stored value with ";" between the keys,
  // whereas the page itself joins them with ",". Both keys must be recognised.
  db.execute(
      "INSERT INTO UserManage (UserName, UserPassword, Purview, SystemSet, CategoryID) "
      "VALUES ('iu', 'x', 'IUser', 'news|he|del;news|move', '2')");
  auto res = site.get(std::string(kPage) + "?UserID=" + user_id("iu"));
  ASSERT_TRUE(res);
  const std::string& page = res->body;
  // The list, with the administrator in it, stands on the same page as the form filled in for iu.
  EXPECT_TRUE(has_id(page, "user-" + user_id("admin")));
  EXPECT_EQ(field_value(page, "UserName"), "iu");
  EXPECT_NE(page.find("value=\"news|he|del\" id=\"key-Others-2\" checked"), std::string::npos);
  EXPECT_NE(page.find("value=\"news|move\" id=\"key-Own-4\" checked"), std::string::npos);
  // "news|he|del" and "news|del" are different keys. Holding the first must not tick the second,
  // as a loose text search for "del" would.
  EXPECT_EQ(page.find("value=\"news|del\" id=\"key-Own-3\" checked"), std::string::npos);
  EXPECT_NE(page.find("value=\"2\" id=\"move-2\" checked"), std::string::npos);
  EXPECT_NE(page.find("<option value=\"IUser\" selected>"), std::string::npos);

  // The keys sent replace the stored ones: "news|he|del" is left out and so is lost. The two
  // MoveCategory fields end up as one value, "1,2".
  auto changed = save({{"UserID", user_id("iu")},
                       {"UserName", "iu"},
                       {"Purview", "IUser"},
                       {"Key", "news|move"},
                       {"MoveCategory", "1"},
                       {"MoveCategory", "2"}});
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->status, 200) << changed->body;
  store::Cursor row =
      db.query("SELECT UserPassword, SystemSet, CategoryID FROM UserManage WHERE UserName = 'iu'");
  EXPECT_EQ(row.field("UserPassword").text(), "x");  // no new password: kept
  EXPECT_EQ(row.field("SystemSet").text(), "news|move");
  EXPECT_EQ(row.field("CategoryID").text(), "1,2");
}

TEST_F(ConsoleUsersTest, TheUnfilteredHtmlKeyIsOfferedAndStored) {
  auto form = site.get(kPage);
  ASSERT_TRUE(form);
  // The text searched for stops before any "checked", so this shows that the box is offered, not
  // that it is ticked.
  EXPECT_NE(form->body.find("value=\"news|unfiltered\" id=\"key-Markup-1\""), std::string::npos)
      << form->body;
  EXPECT_NE(form->body.find("Store article HTML unfiltered"), std::string::npos);
  auto saved = save({{"UserName", "trusted"},
                     {"NewPassword", "trusted-password-1"},
                     {"Key", "news|add"},
                     {"Key", "news|unfiltered"}});
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->status, 200) << saved->body;
  EXPECT_EQ(db.query("SELECT SystemSet FROM UserManage WHERE UserName = 'trusted'").field(0).text(),
            "news|add,news|unfiltered");
}

TEST_F(ConsoleUsersTest, TheLastAdministratorIsNeitherDeletedNorDemoted) {
  const std::string admin = user_id("admin");
  // An empty Purview would make him an ordinary user. His name is sent unchanged, so Purview is
  // the one thing refused.
  auto demote = save({{"UserID", admin}, {"UserName", "admin"}, {"Purview", ""}});
  ASSERT_TRUE(demote);
  EXPECT_EQ(demote->status, 422);
  EXPECT_TRUE(has_id(demote->body, "error-Purview"));
  auto del = site.post(kPage, {{"action", "delete"}, {"UserID", admin}});
  ASSERT_TRUE(del);
  EXPECT_EQ(del->status, 422);
  EXPECT_TRUE(has_id(del->body, "error-Delete"));
  // Read after both refusals, so it shows that neither the change nor the deletion touched the
  // row.
  EXPECT_EQ(db.query("SELECT Purview FROM UserManage WHERE UserName = 'admin'").field(0).text(),
            "Admin");

  // With a second administrator the first may go.
  ASSERT_EQ(
      save({{"UserName", "boss"}, {"NewPassword", "admin password"}, {"Purview", "Admin"}})->status,
      200);
  // Two administrators exist at this point, so deleting boss still leaves admin, whose session
  // sends the request.
  auto gone = site.post(kPage, {{"action", "delete"}, {"UserID", user_id("boss")}});
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->status, 200);
  EXPECT_EQ(user_id("boss"), "");
}

TEST_F(ConsoleUsersTest, ARefusedFormComesBackAsTypedWithTheReasonByTheField) {
  db.execute("INSERT INTO UserManage (UserName, UserPassword) VALUES ('taken', 'x')");
  // Each form has one fault, and field names the input whose error must appear. The pair
  // "newsroom01" and "Newsroom01" has 10 characters, enough for the length rule, so it is refused
  // for matching the user name without regard to case.
  const struct {
    httplib::Params form;
    const char* field;
  } cases[] = {
      {{{"UserName", ""}, {"NewPassword", "admin password"}}, "UserName"},
      {{{"UserName", "   "}, {"NewPassword", "admin password"}}, "UserName"},
      {{{"UserName", " padded"}, {"NewPassword", "admin password"}}, "UserName"},
      {{{"UserName", std::string(51, 'n')}, {"NewPassword", "admin password"}}, "UserName"},
      {{{"UserName", "taken"}, {"NewPassword", "admin password"}}, "UserName"},
      {{{"UserName", "fresh"}, {"NewPassword", ""}}, "NewPassword"},
      {{{"UserName", "fresh"}, {"NewPassword", "x"}}, "NewPassword"},
      {{{"UserName", "newsroom01"}, {"NewPassword", "Newsroom01"}}, "NewPassword"},
      {{{"UserName", "fresh"}, {"NewPassword", "admin password"}, {"Purview", "root"}}, "Purview"},
      {{{"UserName", "fresh"}, {"NewPassword", "admin password"}, {"MoveCategory", "1 OR 1"}},
       "MoveCategory"},
  };
  for (const auto& c : cases) {
    // The cases are const, so each form is copied before a key is added. That key shows that
    // ticked boxes come back too, not only the text fields.
    httplib::Params form = c.form;
    form.emplace("Key", "news|del");
    auto res = save(form);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 422) << c.field;
    EXPECT_TRUE(has_id(res->body, std::string("error-") + c.field)) << c.field;
    // Compares with the name exactly as sent, so " padded" must return with its leading space and
    // not trimmed.
    EXPECT_EQ(field_value(res->body, "UserName"), form.find("UserName")->second) << c.field;
    EXPECT_NE(res->body.find("value=\"news|del\" id=\"key-Own-3\" checked"), std::string::npos)
        << c.field;
    // Two users are admin and the inserted "taken"; a third would mean that a refused form was
    // stored after all.
    EXPECT_EQ(users(), 2) << c.field;
  }
  // The password rule in words.
  const auto messages = [&](const char* name, const char* password) {
    return save({{"UserName", name}, {"NewPassword", password}})->body;
  };
  EXPECT_NE(messages("fresh", "x").find("A password needs at least 10 characters."),
            std::string::npos);
  EXPECT_NE(messages("newsroom01", "NEWSROOM01").find("The password must not be the user name."),
            std::string::npos);
  // A change may not take another user's name either.
  auto rename = save({{"UserID", user_id("admin")}, {"UserName", "taken"}, {"Purview", "Admin"}});
  ASSERT_TRUE(rename);
  EXPECT_EQ(rename->status, 422);
  // The administrator is still found under his old name, so the refused rename changed nothing.
  EXPECT_NE(user_id("admin"), "");
}

TEST_F(ConsoleUsersTest, ANewPasswordEndsTheUsersOtherSessionsButKeepsTheOwn) {
  ASSERT_EQ(
      save({{"UserName", "ed"}, {"NewPassword", "password of ed"}, {"Key", "news|add"}})->status,
      200);
  // Kept because the next log_in replaces the cookie the site holds; get_as can then still speak
  // for this session.
  const std::string admin_cookie = site.cookie();
  site.log_in("ed", "password of ed");
  const std::string ed_cookie = site.cookie();
  // Shows that ed's session works beforehand, so that the 302 further down can only come from the
  // password change.
  ASSERT_EQ(get_as(ed_cookie, "/admin/base/menu.asp")->status, 200);
  site.log_in();  // a second session of the administrator

  auto res =
      save({{"UserID", user_id("ed")}, {"UserName", "ed"}, {"NewPassword", "new password of ed"}});
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200);
  EXPECT_EQ(get_as(ed_cookie, "/admin/base/menu.asp")->status, 302);
  // Changing ed's password ends ed's session but not those of other users.
  EXPECT_EQ(get_as(admin_cookie, "/admin/base/menu.asp")->status, 200);

  // His own new password keeps the administrator's session, and ends his other one.
  auto own = save({{"UserID", user_id("admin")},
                   {"UserName", "admin"},
                   {"Purview", "Admin"},
                   {"NewPassword", "new password of admin"}});
  ASSERT_TRUE(own);
  ASSERT_EQ(own->status, 200);
  // The site holds the second session, the one that sent the change, and it goes on. The first,
  // saved in admin_cookie, must now be redirected.
  EXPECT_EQ(site.get("/admin/base/menu.asp")->status, 200);
  EXPECT_EQ(get_as(admin_cookie, "/admin/base/menu.asp")->status, 302);
}

TEST_F(ConsoleUsersTest, EveryUserChangesHisOwnPasswordGivingTheOldOne) {
  // Ed is given no keys at all, yet may still change his own password.
  ASSERT_EQ(save({{"UserName", "ed"}, {"NewPassword", "password of ed"}})->status, 200);
  site.log_in("ed", "password of ed");
  // Ed logs in twice: this cookie stands for his other session, while the site goes on with the
  // second.
  const std::string other = site.cookie();
  site.log_in("ed", "password of ed");
  constexpr const char* kOwn = "/admin/base/Password.asp";
  // Each row passes the checks before the one it is meant to fail: a wrong old password, an empty
  // new one, one too short, and a repetition that differs.
  const struct {
    const char *old_password, *fresh, *again, *field;
  } refused[] = {{"wrong", "new password 1", "new password 1", "OldPassword"},
                 {"password of ed", "", "", "NewPassword"},
                 {"password of ed", "short", "short", "NewPassword"},
                 {"password of ed", "new password 1", "new password 2", "NewPassword2"}};
  for (const auto& c : refused) {
    auto res = site.post(
        kOwn,
        {{"OldPassword", c.old_password}, {"NewPassword", c.fresh}, {"NewPassword2", c.again}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 422) << c.field;
    EXPECT_TRUE(has_id(res->body, std::string("error-") + c.field)) << c.field;
  }
  // Refused attempts must not end sessions; only the successful change below does.
  EXPECT_EQ(get_as(other, "/admin/base/menu.asp")->status, 200);

  auto res = site.post(kOwn, {{"OldPassword", "password of ed"},
                              {"NewPassword", "new password 1"},
                              {"NewPassword2", "new password 1"}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_TRUE(has_id(res->body, "notice"));
  EXPECT_EQ(site.get("/admin/base/menu.asp")->status, 200);
  EXPECT_EQ(get_as(other, "/admin/base/menu.asp")->status, 302);
  EXPECT_TRUE(store::verify_password(
      db.query("SELECT UserPassword FROM UserManage WHERE UserName = 'ed'").field(0).text(),
      "new password 1"));
}

constexpr const char* kEditorKeys =
    "news|add,news|modify,news|del,news|move,news|auditing,news|draft,news|he|modify,news|he|del,"
    "news|he|move,news|he|auditing,news|he|draft,specialty|addspecialty,"
    "specialty|modifyspecialty,specialty|delspecialty,specialty|updatespecialty";

// A role chosen stores its class and keys whatever else the form ticked;
// "custom" stores them as ticked. A user whose class and keys equal a role's
// shows as that role, any other as custom.
TEST_F(ConsoleUsersTest, ARoleSetsTheClassAndKeysAndAUserShowsAsTheRoleHisKeysMake) {
  const struct {
    const char* role;
    const char* user_class;
    const char* keys;
  } cases[] = {
      {"writer", "", "news|draft"},
      {"editor", "", kEditorKeys},
      {"administrator", "Admin", kEditorKeys},
      {"custom", "IUser", "news|add,news|unfiltered"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = std::string("role") + std::to_string(++n);
    auto res = save({{"UserName", name},
                     {"NewPassword", "a long password 1"},
                     {"Role", c.role},
                     {"Purview", "IUser"},
                     {"Key", "news|add"},
                     {"Key", "news|unfiltered"}});
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << c.role << res->body;
    {
      store::Cursor row =
          db.query("SELECT Purview, SystemSet FROM UserManage WHERE UserName = ?", {name});
      EXPECT_EQ(row.field("Purview").text(), c.user_class) << c.role;
      EXPECT_EQ(row.field("SystemSet").text(), c.keys) << c.role;
    }
    auto shown = site.get(std::string(kPage) + "?UserID=" + user_id(name));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(RE2::PartialMatch(shown->body,
                                  "<option value=\"" + std::string(c.role) + "\"[^>]* selected>"))
        << c.role;
  }
  // Keys set elsewhere, in another order or form, make the role all the same.
  db.execute("UPDATE UserManage SET SystemSet = 'news|draft ' WHERE UserName = 'role4'");
  db.execute("UPDATE UserManage SET Purview = '' WHERE UserName = 'role4'");
  auto writer = site.get(std::string(kPage) + "?UserID=" + user_id("role4"));
  ASSERT_TRUE(writer);
  EXPECT_TRUE(RE2::PartialMatch(writer->body, "<option value=\"writer\"[^>]* selected>"));
  // Each role's option carries what the page's script ticks.
  EXPECT_NE(writer->body.find("<option value=\"administrator\" data-purview=\"Admin\" "
                              "data-keys=\"news|add news|modify"),
            std::string::npos);
  EXPECT_TRUE(has_id(writer->body, "Role"));
}

}  // namespace
}  // namespace orvo::testing
