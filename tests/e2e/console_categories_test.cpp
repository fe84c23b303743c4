// The Categories page over HTTP: the tree, adding and changing a category
// (chain worked out, folder made), the refusals shown next to their field
// with what was typed, delete refused for a category that holds anything,
// and the page kept from users who are not administrators.
#include <gtest/gtest.h>

#include <filesystem>

#include "console/console_site.h"
#include "store/database.h"
#include "store/password.h"

namespace orvo::testing {
namespace {

// Exercises the category page through a live test site and checks each request twice: in the
// answer, and in the Category table or on disk. Every test gets its own fixture, which starts with
// two categories, News (1, folder news) and Sports (2, folder sports) below it, so a count of 2
// after a refusal means that nothing was added. Forms come from category_fields(), a complete
// valid form, and with() swaps single values in it, so a refusal can be traced to the value
// swapped. Redirects are not followed: tests see the 303 and fetch its Location themselves.
constexpr const char* kPage = "/admin/news/CategoryManage.asp";

// An empty id makes the post an addition, while a number changes that category. A parent of "0"
// puts the category at the top level.
httplib::Params category_fields(const std::string& id, const std::string& parent,
                                const std::string& name, const std::string& path) {
  // The spaces in " 1 " are deliberate: the adding test expects "1" in the table, which shows that
  // the value is trimmed before it is stored.
  return {{"action", "save"},
          {"CategoryID", id},
          {"ParentID", parent},
          {"CategoryName", name},
          {"CategoryPath", path},
          {"FileExt", "html"},
          {"PageSize", "15"},
          {"UpParentCategory", " 1 "},
          {"NewsTemplet", "<h1>[qx:title]</h1>"},
          {"CategoryIndexTemplet", "<ul>[qx:loop][qx:title][/qx:loop]</ul>"},
          {"CategorySubPageTemplet", "<ol>[qx:loop][qx:title][/qx:loop]</ol>"}};
}

// Takes the form by value, so the caller's copy stays as it was and calls can be nested to change
// several fields.
httplib::Params with(httplib::Params fields, const std::string& name, const std::string& value) {
  // Params is a multimap: without the erase, emplace would add a second value under the same name
  // and the old one would still be sent.
  fields.erase(name);
  fields.emplace(name, value);
  return fields;
}

// GoogleTest builds a new fixture for each test, so rows, folders and the login made in one test
// are not carried into the next.
class ConsoleCategoriesTest : public ::testing::Test {
 protected:
  ConsoleCategoriesTest() { site.log_in(); }

  // Opens the site's database file again on each call, so a check reads what the server has
  // stored, not what its page claims.
  store::Database db() { return store::Database::open(site.paths().db); }
  long long categories() {
    return db().query("SELECT COUNT(*) AS n FROM Category").field("n").integer();
  }

  ConsoleSite site;
};

TEST_F(ConsoleCategoriesTest, TheTreeListsEveryCategoryWithItsEditor) {
  auto res = site.get(kPage);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_TRUE(has_id(res->body, "category-tree"));
  EXPECT_NE(res->body.find("href=\"/admin/news/CategoryManage.asp?CategoryID=2\""),
            std::string::npos);
  EXPECT_NE(res->body.find("id=\"nav-categories\""), std::string::npos);
  auto sports = site.get(std::string(kPage) + "?CategoryID=2");
  ASSERT_TRUE(sports);
  EXPECT_EQ(field_value(sports->body, "CategoryPath"), "sports");
  EXPECT_EQ(field_value(sports->body, "NewsTemplet"), "<h2>[qx:title]</h2>[qx:content]");
  // The selected option is the parent, so this ties Sports to category 1.
  EXPECT_NE(sports->body.find("<option value=\"1\" selected>"), std::string::npos);
}

// The new category goes below Sports, two levels down, so that both the chain and the folder have
// to be built from more than one ancestor.
TEST_F(ConsoleCategoriesTest, AddingComputesTheChainAndMakesTheFolder) {
  auto res = site.post(kPage, category_fields("", "2", "Football", "football"));
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 303) << res->body;
  // rfind with position 0 can match only at the start, so this is a prefix test. The new ID that
  // follows is left open.
  EXPECT_EQ(res->get_header_value("Location").rfind(std::string(kPage) + "?CategoryID=", 0), 0u);
  store::Cursor row = db().query(
      "SELECT CategoryID, CategoryParent, FileExt, PageSize, UpParentCategory, NewsTemplet, "
      "CategoryIndexTemplet, CategorySubPageTemplet FROM Category WHERE CategoryName = "
      "'Football'");
  // Stops here if the row is missing, since the checks below read its fields.
  ASSERT_FALSE(row.eof());
  // The form sent only the parent, 2. The chain is the parent's own chain, "1", followed by the
  // parent's ID, giving "1,2".
  EXPECT_EQ(row.field("CategoryParent").text(), "1,2");
  EXPECT_EQ(row.field("FileExt").text(), "html");
  EXPECT_EQ(row.field("PageSize").integer(), 15);
  EXPECT_EQ(row.field("UpParentCategory").text(), "1");
  EXPECT_EQ(row.field("NewsTemplet").text(), "<h1>[qx:title]</h1>");
  EXPECT_EQ(row.field("CategorySubPageTemplet").text(), "<ol>[qx:loop][qx:title][/qx:loop]</ol>");
  EXPECT_TRUE(
      std::filesystem::is_directory(site.paths().site_root / "news" / "sports" / "football"));
  auto shown = site.get(res->get_header_value("Location"));
  ASSERT_TRUE(shown);
  EXPECT_TRUE(has_id(shown->body, "notice"));
}

// Only the name and the page size differ from what is stored. The folder is still sports, so the
// first post is answered with 303 instead of the 409 that a new folder gets.
TEST_F(ConsoleCategoriesTest, ChangingKeepsTheFolderWithoutAsking) {
  auto res = site.post(kPage, with(category_fields("2", "1", "Sport", "sports"), "PageSize", "7"));
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 303) << res->body;
  EXPECT_EQ(res->get_header_value("Location"), std::string(kPage) + "?CategoryID=2&Done=saved");
  store::Cursor row = db().query(
      "SELECT CategoryParent, CategoryName, PageSize FROM Category WHERE CategoryID = 2");
  EXPECT_EQ(row.field("CategoryParent").text(), "1");
  EXPECT_EQ(row.field("CategoryName").text(), "Sport");
  EXPECT_EQ(row.field("PageSize").integer(), 7);
}

// A folder change takes two posts: the first is answered with 409 and stores nothing, and the
// second sends the same form with ConfirmRename set to 1.
TEST_F(ConsoleCategoriesTest, ANewFolderIsAskedForFirstAndOffersARegeneration) {
  const httplib::Params moved = category_fields("2", "0", "Sport", "sport");
  auto ask = site.post(kPage, moved);
  ASSERT_TRUE(ask);
  EXPECT_EQ(ask->status, 409);
  EXPECT_TRUE(has_id(ask->body, "rename-ask"));
  // The quotation marks are looked for as &quot; because the message is escaped for HTML.
  EXPECT_NE(ask->body.find("from &quot;sports&quot; to &quot;sport&quot;"), std::string::npos);
  // The question page carries the confirmation and the typed values, so sending that form again is
  // the consent.
  EXPECT_EQ(field_value(ask->body, "ConfirmRename"), "1");
  EXPECT_EQ(field_value(ask->body, "CategoryName"), "Sport");
  // Asking must not change anything: the old folder name is still in the table.
  EXPECT_EQ(db().query("SELECT CategoryPath FROM Category WHERE CategoryID = 2")
                .field("CategoryPath")
                .text(),
            "sports");

  auto res = site.post(kPage, with(moved, "ConfirmRename", "1"));
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 303) << res->body;
  store::Cursor row = db().query(
      "SELECT CategoryParent, CategoryPath, CategoryName FROM Category "
      "WHERE CategoryID = 2");
  EXPECT_EQ(row.field("CategoryParent").text(), "0");
  EXPECT_EQ(row.field("CategoryPath").text(), "sport");
  // With parent 0 the folder lies directly under the site root, as sport and not as news/sport.
  EXPECT_TRUE(std::filesystem::is_directory(site.paths().site_root / "sport"));
  // Still two categories: the confirmed post changed row 2 and did not add another.
  EXPECT_EQ(categories(), 2);
  auto shown = site.get(res->get_header_value("Location"));
  ASSERT_TRUE(shown);
  EXPECT_NE(shown->body.find("<a href=\"/admin/news/NewsRef.asp?CategoryID=2\">"),
            std::string::npos);
  // The link offered after the rename has to lead to a regeneration form with this category
  // already ticked.
  auto regen = site.get("/admin/news/NewsRef.asp?CategoryID=2");
  ASSERT_TRUE(regen);
  EXPECT_EQ(regen->status, 200);
  EXPECT_NE(regen->body.find("id=\"ref-cat-2\" checked"), std::string::npos);
}

// One refused form: the field to overwrite in a valid form, the value to put there, and the field
// whose "-problem" element must appear.
struct Refusal {
  const char* field;
  const char* value;
  const char* problem_field;  // where the reason is shown
};

TEST_F(ConsoleCategoriesTest, RefusedFormsComeBackAsTypedWithTheReasonAtTheField) {
  const Refusal cases[] = {
      {"CategoryPath", "", "CategoryPath"},
      {"CategoryPath", "..", "CategoryPath"},
      {"CategoryPath", "a/b", "CategoryPath"},
      {"CategoryPath", "a\\b", "CategoryPath"},
      {"CategoryPath", "tab\there", "CategoryPath"},
      {"CategoryPath", "sports", "CategoryPath"},  // a sibling's folder
      {"FileExt", "", "FileExt"},
      {"FileExt", "../htm", "FileExt"},
      {"PageSize", "0", "PageSize"},
      {"PageSize", "-3", "PageSize"},
      {"PageSize", "2.5", "PageSize"},
      {"PageSize", "ten", "PageSize"},
      {"PageSize", "", "PageSize"},
      {"CategoryName", "  ", "CategoryName"},
      {"UpParentCategory", "1,x", "UpParentCategory"},
      {"UpParentCategory", "99", "UpParentCategory"},
      {"ParentID", "99", "ParentID"},
  };
  for (const Refusal& c : cases) {
    // The angle brackets in the name make the echo check meaningful: the name only comes back
    // whole if the page escapes it.
    const httplib::Params fields =
        with(category_fields("", "1", "Typed <name>", "typed"), c.field, c.value);
    auto res = site.post(kPage, fields);
    ASSERT_TRUE(res) << c.field << "=" << c.value;
    EXPECT_EQ(res->status, 400) << c.field << "=" << c.value;
    EXPECT_TRUE(has_id(res->body, std::string(c.problem_field) + "-problem"))
        << c.field << "=" << c.value;
    EXPECT_TRUE(has_id(res->body, "problem")) << c.field << "=" << c.value;
    // The parent is picked from a list of options, and 99 is no category, so there is no option
    // that could come back selected.
    if (std::string(c.field) != "ParentID") {
      EXPECT_EQ(field_value(res->body, c.field), c.value) << c.field;
    }
    // In the CategoryName case the name itself was overwritten, so the usual name cannot be
    // expected; the check above covers it.
    if (std::string(c.field) != "CategoryName") {
      EXPECT_EQ(field_value(res->body, "CategoryName"), "Typed <name>") << c.field;
    }
    EXPECT_EQ(categories(), 2) << c.field << "=" << c.value;
  }
  // A refusal has to come before the folder is made. Most cases kept the valid folder name
  // "typed", so a folder made too early would show here.
  EXPECT_FALSE(std::filesystem::exists(site.paths().site_root / "news" / "typed"));
}

TEST_F(ConsoleCategoriesTest, ATopFolderCannotBeATopicFolderOrTheConsole) {
  // Gives a topic the folder special, so that a top-level category of that name would share it.
  db().execute(
      "INSERT INTO SpecialtyCategory (SpecialtyID, SpecialtyPath, FileExt) VALUES (1, 'special', "
      "'htm')");
  // "Admin" is refused although the console's addresses begin with /admin/ in lower case, so
  // letter case does not get round the rule.
  for (const char* folder : {"special", "Admin"}) {
    auto res = site.post(kPage, category_fields("", "0", "Top", folder));
    ASSERT_TRUE(res) << folder;
    EXPECT_EQ(res->status, 400) << folder;
    EXPECT_TRUE(has_id(res->body, "CategoryPath-problem")) << folder;
  }
  EXPECT_EQ(categories(), 2);
  // Below a category the name is free: its pages go into that category's folder.
  auto below = site.post(kPage, category_fields("", "1", "Special", "special"));
  ASSERT_TRUE(below);
  EXPECT_EQ(below->status, 303);
  EXPECT_EQ(categories(), 3);
}

// Covers two refused moves: News below its own child Sports, which would close a circle, and
// Sports to the top level while it holds an article.
TEST_F(ConsoleCategoriesTest, ACategoryCannotMoveBelowItselfNorLeaveItsContents) {
  auto circle = site.post(kPage, category_fields("1", "2", "News", "news"));
  ASSERT_TRUE(circle);
  EXPECT_EQ(circle->status, 400);
  EXPECT_TRUE(has_id(circle->body, "ParentID-problem"));
  site.add_article("1,2", "Match", "2024-01-01 10:00:00", true);
  // The folder name stays sports, so only the change of parent can be the reason for the refusal.
  auto holding = site.post(kPage, category_fields("2", "0", "Sports", "sports"));
  ASSERT_TRUE(holding);
  EXPECT_EQ(holding->status, 400);
  EXPECT_TRUE(has_id(holding->body, "ParentID-problem"));
  EXPECT_EQ(db().query("SELECT CategoryParent FROM Category WHERE CategoryID = 2")
                .field("CategoryParent")
                .text(),
            "1");
}

// One article is approved and the other is not, yet the message counts 2: articles waiting for
// approval block a delete as well.
TEST_F(ConsoleCategoriesTest, DeleteIsRefusedWithTheCountsUntilTheCategoryIsEmpty) {
  site.add_article("1", "One", "2024-01-01 10:00:00", true);
  site.add_article("1", "Two", "2024-01-02 10:00:00", false);
  auto news = site.post(kPage, {{"action", "delete"}, {"CategoryID", "1"}});
  ASSERT_TRUE(news);
  EXPECT_EQ(news->status, 409);
  EXPECT_NE(news->body.find("it holds 2 articles and 1 sub-categories"), std::string::npos)
      << news->body;
  EXPECT_EQ(categories(), 2);

  auto sports = site.post(kPage, {{"action", "delete"}, {"CategoryID", "2"}});
  ASSERT_TRUE(sports);
  EXPECT_EQ(sports->status, 303);
  EXPECT_EQ(categories(), 1);
  auto again = site.post(kPage, {{"action", "delete"}, {"CategoryID", "2"}});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 404);
  // Saving with the ID of a deleted category is refused; it does not bring the category back as a
  // new row.
  auto change = site.post(kPage, category_fields("2", "1", "Sports", "sports"));
  ASSERT_TRUE(change);
  EXPECT_EQ(change->status, 400);
  EXPECT_NE(change->body.find("There is no such category."), std::string::npos);
  EXPECT_EQ(categories(), 1);
}

TEST_F(ConsoleCategoriesTest, ThePreviewExpandsTheTypedTemplateWithTheSiteArticles) {
  site.add_article("1", "Headline", "2024-01-01 10:00:00", true);
  auto page = site.get(std::string(kPage) + "?CategoryID=1");
  ASSERT_TRUE(page);
  EXPECT_TRUE(has_id(page->body, "CategoryIndexTemplet-preview"));

  const httplib::Params form = category_fields("1", "0", "News", "news");
  auto good = site.post("/admin/news/CategoryPreview.asp",
                        with(with(form, "CategoryIndexTemplet",
                                  "<ol>[qx:loop qx:newscount=5][qx:title];[/qx:loop]</ol>"),
                             "Preview", "CategoryIndexTemplet"));
  ASSERT_TRUE(good);
  EXPECT_EQ(good->status, 200);
  // A bare sandbox policy makes the browser run no scripts in the preview and treat it as a
  // foreign origin, so a typed template cannot act with the console's session.
  EXPECT_EQ(good->get_header_value("Content-Security-Policy"), "sandbox");
  EXPECT_TRUE(has_id(good->body, "preview-banner"));
  // The semicolon exists only in the typed template, so finding "Headline;" proves that this one
  // was expanded and not the stored one.
  EXPECT_NE(good->body.find("Headline;"), std::string::npos) << good->body;
  EXPECT_FALSE(has_id(good->body, "preview-errors"));

  // qx:row=wide is not a number. The preview still answers with a page, which lists the conversion
  // error.
  auto bad = site.post(
      "/admin/news/CategoryPreview.asp",
      with(with(form, "CategorySubPageTemplet", "[qx:loop qx:newscount=2,qx:row=wide]x[/qx:loop]"),
           "Preview", "CategorySubPageTemplet"));
  ASSERT_TRUE(bad);
  EXPECT_TRUE(has_id(bad->body, "preview-errors"));
  EXPECT_NE(bad->body.find("convert"), std::string::npos) << bad->body;
  // Previewing stores nothing: the table still has the <ul> template, not the <ol> one that was
  // posted.
  EXPECT_EQ(db().query("SELECT CategoryIndexTemplet FROM Category WHERE CategoryID = 1")
                .field("CategoryIndexTemplet")
                .text(),
            "<ul>[qx:loop qx:newscount=5][qx:title][/qx:loop]</ul>");
}

TEST_F(ConsoleCategoriesTest, OnlyAdministratorsReachThePage) {
  db().execute(
      "INSERT INTO UserManage (UserName, UserPassword, Purview, SystemSet) VALUES "
      "('ed', ?, '', 'news|add')",
      {store::hash_password("ed password")});
  // The fixture has already logged in, so that session is dropped before ed logs in.
  site.forget_cookie();
  site.log_in("ed", "ed password");
  auto page = site.get(kPage);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 403);
  // The posts are tried as well as the page, since a form can be sent without ever opening the
  // page.
  auto post = site.post(kPage, category_fields("", "0", "Mine", "mine"));
  ASSERT_TRUE(post);
  EXPECT_EQ(post->status, 403);
  auto preview =
      site.post("/admin/news/CategoryPreview.asp",
                with(category_fields("1", "0", "News", "news"), "Preview", "NewsTemplet"));
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->status, 403);
  EXPECT_EQ(categories(), 2);
}

}  // namespace
}  // namespace orvo::testing
