// Kept versions, the lost update and who else is editing, over HTTP as the
// console's pages send them: each change keeps the text it replaces, the
// revisions page shows and restores them, a form opened on an older
// version gets the conflict page instead of undoing the change, and the
// editor names who else has the article open.
#include <gtest/gtest.h>
#include <re2/re2.h>

#include "app/instance.h"
#include "console/console_site.h"
#include "store/database.h"

namespace orvo::testing {
namespace {

class ConsoleRevisionsTest : public ::testing::Test {
 protected:
  ConsoleRevisionsTest() : db(store::Database::open(site.paths().db)) {
    app::set_user(site.paths().root, "bob",
                  {.password = "password of bob", .system_set = app::kAllPermissions});
    site.log_in();
  }

  std::string get(const std::string& target) {
    auto res = site.get(target);
    EXPECT_TRUE(res) << target;
    return res ? res->body : "";
  }
  std::string editor(const std::string& id) { return get("/admin/news/NewsAdd.asp?NewsID=" + id); }

  // The hidden and visible fields of the form whose tag holds `mark`, as the
  // browser would send them, with `typed` put over them.
  static httplib::Params form_fields(const std::string& page, const std::string& mark,
                                     const httplib::Params& typed = {}) {
    const size_t at = page.rfind("<form", page.find(mark));
    const std::string form = page.substr(at, page.find("</form>", at) - at);
    httplib::Params fields;
    re2::StringPiece rest(form);
    std::string name;
    while (RE2::FindAndConsume(&rest, "<(?:input|textarea)[^>]*\\sname=\"([^\"]+)\"", &name))
      if (!fields.count(name) && !typed.count(name))
        fields.emplace(name, field_value(form, name).value_or(""));
    for (const auto& field : typed) fields.insert(field);
    return fields;
  }

  httplib::Result save(const std::string& page, const httplib::Params& typed) {
    return site.post("/admin/news/NewsSave.asp", form_fields(page, "id=\"editor-form\"", typed));
  }

  // An article added through the editor, as a person adds one.
  std::string added(const std::string& title, const std::string& body) {
    auto res =
        site.post("/admin/news/NewsSave.asp",
                  form_fields(get("/admin/news/NewsAdd.asp?CategoryID=1"), "id=\"editor-form\"",
                              {{"CategoryID", "1"}, {"Title", title}, {"Content", body}}));
    EXPECT_TRUE(res && res->status == 303);
    return db.query("SELECT max(NewsID) FROM News").field(0).text();
  }

  std::string column(const std::string& id, const std::string& name) {
    return db.query("SELECT " + name + " FROM News WHERE NewsID = ?", {id}).field(0).text();
  }

  ConsoleSite site;
  store::Database db;
};

TEST_F(ConsoleRevisionsTest, EachChangeKeepsTheTextItReplacesAndARestoreBringsItBack) {
  const std::string id = added("Market hall", "<p>The hall reopens on Monday.</p>");
  // Right after the add the editor holds the current version: no false conflict.
  auto first = save(editor(id), {{"Content", "<p>The hall reopens on Tuesday.</p>"}});
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 303) << first->body;
  EXPECT_EQ(first->get_header_value("Location"), "/admin/news/Done.asp?did=changed&NewsID=" + id);
  EXPECT_EQ(column(id, "ChangedBy"), "admin");
  EXPECT_EQ(column(id, "ChangedAt"), "2024-05-06 07:08:09");
  auto second = save(editor(id), {{"Title", "Market hall opens"}});
  ASSERT_TRUE(second);
  EXPECT_EQ(second->status, 303);

  const std::string page = get("/admin/news/NewsRevisions.asp?NewsID=" + id);
  const size_t current = page.find("id=\"revision-current\""), two = page.find("id=\"revision-2\""),
               one = page.find("id=\"revision-1\"");
  ASSERT_NE(one, std::string::npos) << page;
  EXPECT_LT(current, two);
  EXPECT_LT(two, one);
  EXPECT_TRUE(has_id(page, "restore-2"));
  EXPECT_TRUE(has_id(page, "restore-1"));
  EXPECT_FALSE(has_id(page, "restore-current"));
  EXPECT_FALSE(has_id(page, "revision-3"));
  // By default the newest kept version against the current one.
  EXPECT_NE(page.find("Market hall<ins> opens</ins>"), std::string::npos) << page;

  const std::string diff = get("/admin/news/NewsRevisions.asp?NewsID=" + id + "&From=1&To=2");
  EXPECT_NE(diff.find("reopens on <del>Monday.</del><ins>Tuesday.</ins>"), std::string::npos)
      << diff;

  auto restored = site.post("/admin/news/NewsSave.asp", form_fields(page, "id=\"restore-1\""));
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->status, 303) << restored->body;
  EXPECT_EQ(column(id, "Title"), "Market hall");
  EXPECT_EQ(column(id, "Content"), "<p>The hall reopens on Monday.</p>");
  // The text the restore replaced is kept in turn.
  const std::string after =
      get("/admin/news/NewsRevisions.asp?NewsID=" + id + "&From=3&To=current");
  EXPECT_TRUE(has_id(after, "revision-3"));
  EXPECT_NE(after.find("<td class=\"title\">Market hall opens</td>"), std::string::npos);
}

TEST_F(ConsoleRevisionsTest, AnArticleKeepsAsManyVersionsAsTheSettingSays) {
  db.execute("UPDATE Config SET RevisionKeep = 2");
  const std::string id = added("Kept", "zero");
  for (const char* body : {"one", "two", "three", "four"}) save(editor(id), {{"Content", body}});
  EXPECT_EQ(
      db.query("SELECT count(*) FROM NewsRevisions WHERE NewsID = ?", {id}).field(0).integer(), 2);
  EXPECT_EQ(
      db.query("SELECT min(RevNo) FROM NewsRevisions WHERE NewsID = ?", {id}).field(0).integer(),
      3);
}

TEST_F(ConsoleRevisionsTest, AFormOpenedBeforeAnotherChangeGetsTheConflictPage) {
  const std::string id = added("Bridge", "<p>The bridge opens in May.</p>");
  const std::string mine = editor(id), theirs = editor(id);
  ASSERT_EQ(save(theirs, {{"Content", "<p>The bridge opens in June.</p>"}})->status, 303);

  auto refused = save(mine, {{"Content", "<p>The new bridge opens in May.</p>"}});
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 409);
  const std::string& page = refused->body;
  EXPECT_TRUE(has_id(page, "conflict"));
  EXPECT_EQ(column(id, "Content"), "<p>The bridge opens in June.</p>");  // nothing stored
  EXPECT_NE(page.find("admin changed this article at 2024-05-06 07:08:09"), std::string::npos);
  EXPECT_NE(page.find("The <ins>new </ins>bridge opens in <ins>May.</ins>"), std::string::npos)
      << page;
  EXPECT_NE(page.find("The bridge opens in <del>June.</del>"), std::string::npos);
  for (const char* choice : {"merge", "overwrite", "drop"}) EXPECT_TRUE(has_id(page, choice));
  const std::string version = column(id, "RowVersion");
  EXPECT_EQ(form_fields(page, "id=\"overwrite\"").find("Version")->second, version);

  // Merge: the editor with my text, the current one beside it, on the current version.
  auto merge = site.post("/admin/news/NewsAdd.asp?NewsID=" + id + "&Merge=1",
                         form_fields(page, "id=\"merge\""));
  ASSERT_TRUE(merge);
  EXPECT_EQ(merge->status, 200);
  EXPECT_TRUE(has_id(merge->body, "merge-current"));
  EXPECT_EQ(field_value(merge->body, "Content"), "<p>The new bridge opens in May.</p>");
  EXPECT_NE(merge->body.find(">&lt;p&gt;The bridge opens in June.&lt;/p&gt;</textarea>"),
            std::string::npos);
  EXPECT_EQ(field_value(merge->body, "Version"), version);

  // Overwrite stores my text over the current one.
  auto overwritten = site.post("/admin/news/NewsSave.asp", form_fields(page, "id=\"overwrite\""));
  ASSERT_TRUE(overwritten);
  EXPECT_EQ(overwritten->status, 303) << overwritten->body;
  EXPECT_EQ(column(id, "Content"), "<p>The new bridge opens in May.</p>");
  // Drop leads to the editor of the current version.
  EXPECT_NE(page.find("href=\"/admin/news/NewsAdd.asp?NewsID=" + id + "\" id=\"drop\""),
            std::string::npos);
}

TEST_F(ConsoleRevisionsTest, AFormWithoutAVersionIsStoredAsBefore) {
  const std::string id = added("Plain", "before");
  httplib::Params fields = form_fields(editor(id), "id=\"editor-form\"", {{"Content", "mine"}});
  fields.erase("Version");
  ASSERT_EQ(save(editor(id), {{"Content", "theirs"}})->status, 303);
  auto res = site.post("/admin/news/NewsSave.asp", fields);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 303);
  EXPECT_EQ(column(id, "Content"), "mine");
}

TEST_F(ConsoleRevisionsTest, TheEditorNamesWhoElseHasTheArticleOpen) {
  const std::string id = added("Open twice", "x");
  const std::string own = editor(id);
  EXPECT_TRUE(has_id(own, "lease-notice"));
  EXPECT_NE(own.find("data-target=\"news:" + id + "\" data-beat=\"30000\" data-until=\""),
            std::string::npos);  // no one else
  EXPECT_NE(own.find("href=\"/admin/news/NewsRevisions.asp?NewsID=" + id + "\""),
            std::string::npos);
  EXPECT_NE(own.find("<script src=\"/admin/console/edit_lease.js\" defer>"), std::string::npos);
  auto script = site.get("/admin/console/edit_lease.js");
  ASSERT_TRUE(script);
  EXPECT_NE(script->body.find("sendBeacon"), std::string::npos);

  site.log_in("bob", "password of bob");
  EXPECT_NE(editor(id).find("admin is editing since 07:08"), std::string::npos);
  auto beat = site.post("/admin/news/EditLease.asp", {{"Target", "news:" + id}});
  ASSERT_TRUE(beat);
  EXPECT_EQ(beat->status, 200);
  EXPECT_TRUE(
      RE2::FullMatch(beat->body, R"(\{"editing":"admin is editing since 07:08","until":\d+\})"))
      << beat->body;
  for (const char* bad : {"news:", "news:1x", "page:1", ""})
    EXPECT_EQ(site.post("/admin/news/EditLease.asp", {{"Target", bad}})->status, 400) << bad;

  // Leaving the editor ends the lease, unless a page opened since holds it (a reload).
  site.log_in();
  const auto until = [](const std::string& page) {
    std::string value;
    RE2::PartialMatch(page, "data-until=\"(\\d+)\"", &value);
    return value;
  };
  const std::string left = editor(id);
  EXPECT_NE(left.find("bob is editing since 07:08"), std::string::npos);
  const std::string reloaded = editor(id);
  ASSERT_NE(until(left), until(reloaded));
  const auto end = [&](const std::string& at) {
    return site.post("/admin/news/EditLease.asp",
                     {{"Target", "news:" + id}, {"End", "1"}, {"Until", at}});
  };
  EXPECT_EQ(end(until(left))->status, 204);
  site.log_in("bob", "password of bob");
  EXPECT_NE(editor(id).find("admin is editing since 07:08"), std::string::npos);
  site.log_in();
  EXPECT_EQ(end(until(reloaded))->status, 204);
  site.log_in("bob", "password of bob");
  EXPECT_EQ(editor(id).find("is editing since"), std::string::npos);
  // A new article has no lease.
  EXPECT_FALSE(has_id(get("/admin/news/NewsAdd.asp?CategoryID=1"), "lease-notice"));
}

}  // namespace
}  // namespace orvo::testing
