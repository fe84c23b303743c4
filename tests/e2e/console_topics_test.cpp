// The topics page over HTTP: topic categories made and changed by
// administrators (folder made, refusals at their field as typed, a folder
// change asked for first, delete refused while topics remain); topics added,
// changed, deleted and rewritten by the administration page from the page's
// forms, whose return button leads back here; a refused topic form shown
// again as typed with the reason, nothing stored; the same fields from any
// other caller answered by the administration page's own message boxes.
#include <gtest/gtest.h>

#include <filesystem>

#include "console/console_site.h"
#include "store/database.h"
#include "store/password.h"

namespace orvo::testing {
namespace {

constexpr const char* kPage = "/admin/Specialty/SpecialtyManage.asp";
// Topic categories are saved and deleted through kPage, but topics themselves are posted here, to
// the script that also saves articles. Forms for the one do not work at the other.
constexpr const char* kEngine = "/admin/news/NewsSave.asp";

// Erasing before adding matters because Params may hold a name several times. Calls can be nested
// to change several fields, and the form passed in stays as it was.
httplib::Params with(httplib::Params fields, const std::string& name, const std::string& value) {
  fields.erase(name);
  fields.emplace(name, value);
  return fields;
}

// The helpers build the two kinds of form, one for categories and one for topics, and look up the
// ids that later posts need. Tests then compare the answer, the tables and the files below the
// site root.
class ConsoleTopicsTest : public ::testing::Test {
 protected:
  ConsoleTopicsTest() : db(store::Database::open(site.paths().db)) { site.log_in(); }

  // A table name cannot be bound as a parameter, so it is joined into the statement. The callers
  // here pass literals.
  long long count(const char* table) {
    return db.query(std::string("SELECT COUNT(*) FROM ") + table).field(0).integer();
  }
  // An empty id makes a new category and an existing id changes that one. ConfirmMove is not sent,
  // so a change of folder made through this helper ends in a question.
  httplib::Result save_category(const std::string& id, const std::string& path,
                                const std::string& ext) {
    return site.post(kPage, {{"action", "save-category"},
                             {"SpecialtyID", id},
                             {"SpecialtyPath", path},
                             {"FileExt", ext}});
  }
  // A topic category "topics" with pages ".html"; its SpecialtyID.
  std::string topics_category() {
    // Success is a redirect, status 303; otherwise the result is an empty string. The highest id
    // is taken as that of the category just made.
    auto res = save_category("", "topics", "html");
    if (!res || res->status != 303) return "";
    return db.query("SELECT MAX(SpecialtyID) FROM SpecialtyCategory").field(0).text();
  }
  // ConsoleForm marks the post as coming from the console's page, which decides how a refusal is
  // shown. The title is repeated inside the template so that the written file tells which title it
  // was made from.
  httplib::Params topic_fields(const std::string& category, const std::string& title,
                               const std::string& file) {
    return {{"result", "Specialty"},   {"action", "add"},
            {"SpecialtyID", category}, {"Title", title},
            {"FileName", file},        {"ReviewTemplet", "<h1>" + title + "</h1>[qx:nextpage]"},
            {"ConsoleForm", "topic"}};
  }
  // Looks the topic up by file name alone, without its category, so a test should not use one name
  // in two categories.
  std::string topic_id(const std::string& file) {
    return db.query("SELECT SpecialtyNewsID FROM SpecialtyNews WHERE FileName = ?", {file})
        .field(0)
        .text();
  }

  // site comes first because db is opened from its path during construction.
  ConsoleSite site;
  store::Database db;
};

TEST_F(ConsoleTopicsTest, ACategoryIsMadeWithItsFolderAndListed) {
  auto res = save_category("", "topics", "html");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 303) << res->body;
  const std::string id = db.query("SELECT SpecialtyID FROM SpecialtyCategory").field(0).text();
  // The address names the new category and what was done, so the page reached by the redirect can
  // select the one and show a notice for the other.
  EXPECT_EQ(res->get_header_value("Location"),
            std::string(kPage) + "?SpecialtyID=" + id + "&Done=saved");
  EXPECT_TRUE(std::filesystem::is_directory(site.paths().site_root / "topics"));
  // The redirect is followed by hand, since the status and the target of the first answer are
  // checked too.
  auto shown = site.get(res->get_header_value("Location"));
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->status, 200);
  EXPECT_TRUE(has_id(shown->body, "notice"));
  EXPECT_TRUE(has_id(shown->body, "topic-cat-" + id));
  EXPECT_TRUE(has_id(shown->body, "no-topics"));
  EXPECT_EQ(field_value(shown->body, "SpecialtyPath"), "topics");
  EXPECT_TRUE(has_id(shown->body, "topic-form"));
  EXPECT_EQ(field_value(shown->body, "result"), "Specialty");
}

TEST_F(ConsoleTopicsTest, RefusedCategoriesComeBackAsTypedWithTheReasonAtTheField) {
  // The category made here has two uses: it makes the folder name topics a taken one, and it is
  // the single row that the count in the loop has to stay at.
  ASSERT_FALSE(topics_category().empty());
  // Empty, dotted and nested paths fail as names, the next three because the folder belongs to
  // something else. Admin is refused although the console's addresses are written in lower case.
  // In the last two the folder is fine and the extension is at fault.
  const struct {
    const char* path;
    const char* ext;
    const char* field;
  } cases[] = {
      {"", "htm", "SpecialtyPath"},       {"..", "htm", "SpecialtyPath"},
      {"a/b", "htm", "SpecialtyPath"},    {"a\\b", "htm", "SpecialtyPath"},
      {"topics", "htm", "SpecialtyPath"},  // another topic category's
      {"news", "htm", "SpecialtyPath"},    // a top category's
      {"Admin", "htm", "SpecialtyPath"},   // the console's
      {"other", "", "FileExt"},           {"other", "../x", "FileExt"},
  };
  for (const auto& c : cases) {
    auto res = save_category("", c.path, c.ext);
    ASSERT_TRUE(res) << c.path;
    EXPECT_EQ(res->status, 400) << c.path << " " << c.ext;
    EXPECT_TRUE(has_id(res->body, std::string(c.field) + "-problem")) << c.path << " " << c.ext;
    EXPECT_EQ(field_value(res->body, "SpecialtyPath"), c.path);
    EXPECT_EQ(field_value(res->body, "FileExt"), c.ext);
    EXPECT_EQ(count("SpecialtyCategory"), 1) << c.path;
  }
  // The two cases with a bad extension had a usable folder name, so this shows that the folder is
  // not made until the whole form is accepted.
  EXPECT_FALSE(std::filesystem::exists(site.paths().site_root / "other"));
}

TEST_F(ConsoleTopicsTest, TopicsAreAddedChangedAndDeletedByTheAdministrationPage) {
  const std::string category = topics_category();
  auto added = site.post(kEngine, topic_fields(category, "Floods", "floods"));
  ASSERT_TRUE(added);
  ASSERT_EQ(added->status, 200);
  // The answer is the administration page's own, and its return button is a script. The relative
  // path has to lead from the news folder back to this category.
  EXPECT_NE(added->body.find(
                "window.location='../Specialty/SpecialtyManage.asp?SpecialtyID=" + category + "'"),
            std::string::npos);
  const std::string id = topic_id("floods");
  ASSERT_FALSE(id.empty()) << added->body;
  // The name comes from the topic and the ending from its category, which was made with html.
  const auto file = site.paths().site_root / "topics" / "floods.html";
  EXPECT_NE(read_file(file).find("<h1>Floods</h1>"), std::string::npos);

  auto list = site.get(std::string(kPage) + "?SpecialtyID=" + category);
  ASSERT_TRUE(list);
  EXPECT_TRUE(has_id(list->body, "select-topic-" + id));
  EXPECT_NE(list->body.find("href=\"" + site.origin() + "/topics/floods.html\""),
            std::string::npos);
  // With a topic's id in the address the same form is filled for a change: its action turns to
  // modify and the id travels along, so that posting it changes the row and adds none.
  auto edit = site.get(std::string(kPage) + "?SpecialtyID=" + category + "&SpecialtyNewsID=" + id);
  ASSERT_TRUE(edit);
  EXPECT_EQ(field_value(edit->body, "action"), "modify");
  EXPECT_EQ(field_value(edit->body, "SpecialtyNewsID"), id);
  EXPECT_EQ(field_value(edit->body, "FileName"), "floods");
  EXPECT_EQ(field_value(edit->body, "ReviewTemplet"), "<h1>Floods</h1>[qx:nextpage]");

  httplib::Params change = topic_fields(category, "Floods 2024", "floods");
  // The fields start as those for adding. The inner call replaces the action and the outer one
  // adds the id, which was not there. The file name stays the same, because a changed one is
  // refused.
  change = with(with(change, "action", "modify"), "SpecialtyNewsID", id);
  auto changed = site.post(kEngine, change);
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->status, 200);
  EXPECT_EQ(db.query("SELECT Title FROM SpecialtyNews").field(0).text(), "Floods 2024");
  EXPECT_NE(read_file(file).find("<h1>Floods 2024</h1>"), std::string::npos);

  ASSERT_EQ(site.post(kEngine, topic_fields(category, "Fires", "fires"))->status, 200);
  // DelID is repeated, once per chosen topic. The id of the second is looked up while the form is
  // being built, so its row still exists at that moment.
  auto deleted = site.post(kEngine, {{"result", "Specialty"},
                                     {"action", "del"},
                                     {"SpecialtyID", category},
                                     {"DelID", id},
                                     {"DelID", topic_id("fires")}});
  ASSERT_TRUE(deleted);
  EXPECT_EQ(deleted->status, 200);
  EXPECT_EQ(count("SpecialtyNews"), 0);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(std::filesystem::exists(site.paths().site_root / "topics" / "fires.html"));
}

TEST_F(ConsoleTopicsTest, RewritingStreamsTheEnginesProgress) {
  const std::string category = topics_category();
  ASSERT_EQ(site.post(kEngine, topic_fields(category, "One", "one"))->status, 200);
  ASSERT_EQ(site.post(kEngine, topic_fields(category, "Two", "two"))->status, 200);
  // Removing the file first makes its return proof that the rewrite wrote it, and not that it was
  // left over from adding the topic.
  std::filesystem::remove(site.paths().site_root / "topics" / "one.html");
  auto res = site.post(kEngine, {{"result", "Specialty"},
                                 {"action", "rewrite"},
                                 {"SpecialtyID", category},
                                 {"DelID", topic_id("one")},
                                 {"DelID", topic_id("two")}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_NE(res->body.find("<span id=txt2"), std::string::npos);
  // With two topics chosen, progress stands at one half after the first, so this value depends on
  // the number of ids sent.
  EXPECT_NE(res->body.find("50%"), std::string::npos);
  EXPECT_NE(read_file(site.paths().site_root / "topics" / "one.html").find("<h1>One</h1>"),
            std::string::npos);
}

TEST_F(ConsoleTopicsTest, ARefusedTopicComesBackAsTypedAndNothingIsStored) {
  const std::string category = topics_category();
  ASSERT_EQ(site.post(kEngine, topic_fields(category, "Floods", "floods"))->status, 200);
  const std::string id = topic_id("floods");
  const httplib::Params add = topic_fields(category, "Typed <title>", "typed");
  // The file name is that of the stored topic, so this form would be accepted as it is. Each
  // modify case below then fails for the one field it changes.
  const httplib::Params modify =
      with(with(topic_fields(category, "Typed <title>", "floods"), "action", "modify"),
           "SpecialtyNewsID", id);
  // A title of blanks counts as empty, and a name in use is refused only when adding. An unknown
  // category has no field of its own to be marked, so the general problem element is expected
  // there.
  const struct {
    httplib::Params form;
    const char* problem;  // the element that says why
  } cases[] = {
      {with(add, "FileName", ""), "FileName-problem"},
      {with(add, "FileName", ".."), "FileName-problem"},
      {with(add, "FileName", "../../admin/conn"), "FileName-problem"},
      {with(add, "FileName", "floods"), "FileName-problem"},  // taken in this category
      {with(add, "Title", "  "), "Title-problem"},
      {with(add, "ReviewTemplet", ""), "ReviewTemplet-problem"},
      {with(modify, "FileName", "renamed"), "FileName-problem"},
      {with(modify, "Title", ""), "Title-problem"},
      {with(modify, "SpecialtyNewsID", "999"), "SpecialtyNewsID-problem"},
      {with(add, "SpecialtyID", "999"), "problem"},
  };
  for (const auto& c : cases) {
    auto res = site.post(kEngine, c.form);
    ASSERT_TRUE(res) << c.problem;
    EXPECT_EQ(res->status, 422) << c.problem << res->body;
    EXPECT_TRUE(has_id(res->body, c.problem)) << c.problem;
    // The general element has to be present in every case, next to the one at the field where
    // there is one.
    EXPECT_TRUE(has_id(res->body, "problem")) << c.problem;
    // With an unknown category the typed values are not compared. In the other cases the title
    // holds markup and still has to come back exactly as it was sent.
    if (c.form.find("SpecialtyID")->second == category) {
      EXPECT_EQ(field_value(res->body, "Title"), c.form.find("Title")->second) << c.problem;
      EXPECT_EQ(field_value(res->body, "ReviewTemplet"), c.form.find("ReviewTemplet")->second);
    }
  }
  EXPECT_EQ(count("SpecialtyNews"), 1);
  // The count alone would not reveal a change slipped in by one of the modify cases, so the title
  // is compared as well.
  EXPECT_EQ(db.query("SELECT Title FROM SpecialtyNews").field(0).text(), "Floods");
  EXPECT_FALSE(std::filesystem::exists(site.paths().site_root / "topics" / "typed.html"));
}

TEST_F(ConsoleTopicsTest, AUserWithoutTheKeyMeetsTheEnginesRefusal) {
  const std::string category = topics_category();
  // The user may add articles but has no key for topics, so this shows that the first right does
  // not include the second.
  db.execute(
      "INSERT INTO UserManage (UserName, UserPassword, Purview, SystemSet) "
      "VALUES ('ed', ?, '', 'news|add')",
      {store::hash_password("password of ed")});
  site.log_in("ed", "password of ed");
  auto res = site.post(kEngine, topic_fields(category, "Mine", "mine"));
  ASSERT_TRUE(res);
  // The form carries the console's mark, so a lack of rights is reported like a wrong field:
  // status 422, the reason, and the typed title kept.
  EXPECT_EQ(res->status, 422);
  EXPECT_NE(res->body.find("You do not have the permission for this action."), std::string::npos);
  EXPECT_EQ(field_value(res->body, "Title"), "Mine");
  EXPECT_EQ(count("SpecialtyNews"), 0);
  // Nor may he change the categories; he sees them.
  auto page = site.get(std::string(kPage) + "?SpecialtyID=" + category);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_FALSE(has_id(page->body, "topic-category-form"));
  // Leaving the form out of the page is not what protects the category: the same post sent by hand
  // is refused with 403, and the stored folder is checked to be unchanged.
  auto post = save_category(category, "elsewhere", "htm");
  ASSERT_TRUE(post);
  EXPECT_EQ(post->status, 403);
  EXPECT_EQ(db.query("SELECT SpecialtyPath FROM SpecialtyCategory").field(0).text(), "topics");
}

TEST_F(ConsoleTopicsTest, OtherCallersMeetTheAdministrationPagesOwnMessageBoxes) {
  const std::string category = topics_category();
  ASSERT_EQ(site.post(kEngine, topic_fields(category, "Floods", "floods"))->status, 200);
  const std::string id = topic_id("floods");
  db.execute(
      "INSERT INTO UserManage (UserName, UserPassword, Purview, SystemSet) "
      "VALUES ('ed', ?, '', 'news|add')",
      {store::hash_password("pw-ed")});
  // The console's fields, its mark left out: a script's post, an old form.
  httplib::Params add = topic_fields(category, "Typed", "typed");
  // The mark has to go before modify is derived from this form, so that both lack it.
  add.erase("ConsoleForm");
  const httplib::Params modify = with(with(add, "action", "modify"), "SpecialtyNewsID", id);
  // One message covers an empty title as well as a bad file name, since without the mark the
  // answer does not point at a field.
  const char* const incomplete =
      "The special topic is incomplete: title, file name, folder, extension and review template "
      "are needed.";
  const char* const not_allowed = "You do not have the permission for this action.";
  const struct {
    httplib::Params form;
    const char* user;
    const char* message;
  } cases[] = {
      {with(add, "Title", ""), "admin", incomplete},
      {with(add, "FileName", "../../admin/conn"), "admin", incomplete},
      {with(add, "FileName", ".."), "admin", incomplete},
      {with(modify, "Title", ""), "admin", incomplete},
      {add, "ed", not_allowed},
      {modify, "ed", not_allowed},
  };
  for (const auto& c : cases) {
    const bool admin = std::string(c.user) == "admin";
    // The login is repeated in each round because the round before may have left the other user's
    // session in place.
    admin ? site.log_in() : site.log_in("ed", "pw-ed");
    auto res = site.post(kEngine, c.form);
    ASSERT_TRUE(res) << c.message;
    // A refusal in a message box comes with status 200, where the same fields sent with the mark
    // get 422. The status alone therefore does not tell success from refusal, and the message has
    // to be looked for.
    EXPECT_EQ(res->status, 200) << c.user << " " << c.form.find("Title")->second;
    EXPECT_NE(res->body.find(c.message), std::string::npos) << res->body;
    EXPECT_FALSE(has_id(res->body, "topic-form")) << c.message;
  }
  EXPECT_EQ(count("SpecialtyNews"), 1);
  EXPECT_EQ(db.query("SELECT Title FROM SpecialtyNews").field(0).text(), "Floods");
  EXPECT_FALSE(std::filesystem::exists(site.paths().site_root / "topics" / "typed.html"));
}

TEST_F(ConsoleTopicsTest, AFolderChangeIsAskedForAndDeleteWaitsForTheTopics) {
  const std::string category = topics_category();
  ASSERT_EQ(site.post(kEngine, topic_fields(category, "Floods", "floods"))->status, 200);
  // The category already has a topic, and its folder would change from topics to special. Without
  // a confirmation the answer is 409 and the stored folder stays.
  auto ask = save_category(category, "special", "htm");
  ASSERT_TRUE(ask);
  EXPECT_EQ(ask->status, 409);
  EXPECT_TRUE(has_id(ask->body, "rename-ask"));
  // The question page carries the confirmation as a field along with the new path, so sending that
  // form again is what confirms the move.
  EXPECT_EQ(field_value(ask->body, "ConfirmMove"), "1");
  EXPECT_EQ(field_value(ask->body, "SpecialtyPath"), "special");
  EXPECT_EQ(db.query("SELECT SpecialtyPath FROM SpecialtyCategory").field(0).text(), "topics");
  // Written out in full because save_category has no place for the confirmation. The extension
  // changes from html to htm in the same step.
  auto moved = site.post(kPage, {{"action", "save-category"},
                                 {"SpecialtyID", category},
                                 {"SpecialtyPath", "special"},
                                 {"FileExt", "htm"},
                                 {"ConfirmMove", "1"}});
  ASSERT_TRUE(moved);
  ASSERT_EQ(moved->status, 303);
  EXPECT_EQ(db.query("SELECT SpecialtyPath FROM SpecialtyCategory").field(0).text(), "special");
  EXPECT_TRUE(std::filesystem::is_directory(site.paths().site_root / "special"));

  auto refused = site.post(kPage, {{"action", "delete-category"}, {"SpecialtyID", category}});
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 409);
  EXPECT_NE(refused->body.find("topics in it: 1."), std::string::npos);
  EXPECT_EQ(count("SpecialtyCategory"), 1);
  // The row is deleted directly in the database, which is enough here: the refusal reported a
  // count of topics, and with none left the same request succeeds.
  db.execute("DELETE FROM SpecialtyNews");
  auto gone = site.post(kPage, {{"action", "delete-category"}, {"SpecialtyID", category}});
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->status, 303);
  EXPECT_EQ(count("SpecialtyCategory"), 0);
}

}  // namespace
}  // namespace orvo::testing
