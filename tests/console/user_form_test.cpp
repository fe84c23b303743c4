/*
 * Checks a console user's form on plain values, with no site or database. A form filled by hand
 * goes to user_form_problems, which answers a map from field to problem, empty when the form is
 * sound. A form read from stored columns by user_form_of_row is written back by system_set_of and
 * categories_of, and role_of names the role it matches. apply_role goes the other way and sets
 * class and keys from a role's name. A form with a user_id is a change, one without is a new user,
 * and this decides whether the password may be empty.
 */
#include "console/users/user_form.h"

#include <gtest/gtest.h>

namespace orvo::console {
namespace {

// The base that the cases spoil in one respect each, so a reported problem can come from that
// change alone. It sets no user_id and so counts as a new user.
UserForm valid() {
  UserForm form;
  form.name = "ed";
  form.password = "admin password";
  return form;
}

TEST(UserForm, ProblemsAreNamedByField) {
  const struct {
    void (*change)(UserForm&);
    const char* field;
    const char* problem;
  } cases[] = {
      {[](UserForm& f) { f.name = ""; }, "UserName", "UserNameEmpty"},
      {[](UserForm& f) { f.name = " \t"; }, "UserName", "UserNameEmpty"},
      {[](UserForm& f) { f.name = "ed "; }, "UserName", "UserNameBad"},
      {[](UserForm& f) { f.name = "e\nd"; }, "UserName", "UserNameBad"},
      {[](UserForm& f) { f.name = std::string(51, 'e'); }, "UserName", "UserNameBad"},
      {[](UserForm& f) { f.password = ""; }, "NewPassword", "PasswordEmpty"},
      {[](UserForm& f) { f.password = "x"; }, "NewPassword", "PasswordShort"},
      {[](UserForm& f) { f.password = "123456789"; }, "NewPassword", "PasswordShort"},
      {[](UserForm& f) {
         // Name and password differ only in case, so the comparison ignores case. Both have ten
         // characters, one more than the nine refused above, which keeps PasswordShort out of the
         // result.
         f.name = "newsroom01";
         f.password = "NewsRoom01";
       },
       "NewPassword", "PasswordIsName"},
      {[](UserForm& f) { f.user_class = "admin"; }, "Purview", "ClassBad"},
      {[](UserForm& f) {
         // One entry that is no number spoils the whole list, even beside a sound one.
         f.categories = {"3", "x"};
       },
       "MoveCategory", "CategoriesBad"},
      {[](UserForm& f) { f.categories = {""}; }, "MoveCategory", "CategoriesBad"},
  };
  for (const auto& c : cases) {
    UserForm form = valid();
    c.change(form);
    const auto problems = user_form_problems(form);
    // An assertion rather than an expectation, because the next lines dereference begin(), which
    // an empty map does not allow.
    ASSERT_EQ(problems.size(), 1u) << c.problem;
    EXPECT_EQ(problems.begin()->first, c.field);
    EXPECT_EQ(problems.begin()->second, c.problem);
  }
  EXPECT_TRUE(user_form_problems(valid()).empty());
  UserForm change = valid();
  change.user_id = "4";
  change.password = "";  // a change keeps the stored password
  EXPECT_TRUE(user_form_problems(change).empty());
  change.password = "short";
  EXPECT_EQ(user_form_problems(change).at("NewPassword"), "PasswordShort") << "nor on a change";
}

TEST(UserForm, KeysAreReadAsTheEngineReadsThemAndStoredJoined) {
  // The keys are split at the semicolons, "junk" is dropped and the rest sorted, so news|add comes
  // first. In the categories the blanks and the empty piece after the last comma go, leaving 3 and
  // 17.
  const UserForm form =
      user_form_of_row("2", "iu", "IUser", "news|he|del;news|add;junk", " 3, 17 ,");
  EXPECT_EQ(form.keys, (std::vector<std::string>{"news|add", "news|he|del"}));
  EXPECT_EQ(system_set_of(form), "news|add,news|he|del");
  EXPECT_EQ(categories_of(form), "3,17");
  UserForm ordinary = form;
  ordinary.user_class = "";
  EXPECT_EQ(categories_of(ordinary), "");  // only an IUser is limited to categories
}

// A user has the role whose class and keys his equal, in any order; one key
// more or less, or another class, is custom.
TEST(UserForm, TheRoleIsTheOneWhoseClassAndKeysAreTheUsers) {
  // Separated by blanks here, by commas or semicolons elsewhere in these tests: all three are
  // read.
  const std::string editor =
      "news|draft news|he|draft news|add news|modify news|he|modify news|del news|he|del "
      "news|move news|he|move news|auditing news|he|auditing specialty|addspecialty "
      "specialty|modifyspecialty specialty|delspecialty specialty|updatespecialty";
  const struct {
    const char* user_class;
    std::string system_set;
    const char* role;
  } cases[] = {
      {"", "news|draft", "writer"},
      {"", "", "custom"},
      {"", "news|draft,news|add", "custom"},
      {"", editor, "editor"},
      {"Admin", editor, "administrator"},
      {"IUser", editor, "custom"},
      {"", editor + " news|unfiltered", "custom"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(role_of(user_form_of_row("1", "u", c.user_class, c.system_set, "")), c.role)
        << c.user_class << " " << c.system_set;

  UserForm form = user_form_of_row("1", "u", "IUser", "news|unfiltered", "");
  // "custom" is what role_of answers when nothing matches, not a role to apply, and role names are
  // case-sensitive. A refused call leaves the form's keys as they were.
  EXPECT_FALSE(apply_role(form, "custom"));
  EXPECT_FALSE(apply_role(form, "Writer"));
  EXPECT_EQ(system_set_of(form), "news|unfiltered");
  // The role replaces the class and the keys instead of adding to them, so IUser and
  // news|unfiltered are both gone.
  EXPECT_TRUE(apply_role(form, "writer"));
  EXPECT_EQ(form.user_class, "");
  EXPECT_EQ(system_set_of(form), "news|draft");
}

}  // namespace
}  // namespace orvo::console
