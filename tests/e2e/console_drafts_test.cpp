// Drafts in the console over HTTP: the editor's draft buttons by the user's
// keys, a kept draft that stays off the site, submitted for review and
// listed for the editors, scheduled and taken back, and published once.
#include <gtest/gtest.h>

#include "app/instance.h"
#include "console/console_site.h"
#include "store/database.h"
#include "store/drafts.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;
namespace drafts = store::drafts;

// Each test gets a ConsoleSite of its own and a second handle on that site's database. Tests press
// buttons over HTTP and then read the stored rows directly, so a wrong page cannot hide a wrong
// row.
class ConsoleDraftsTest : public ::testing::Test {
 protected:
  // The database path comes from site, which therefore has to be built before db. Both extra users
  // get the same system_set, so a difference in what they may do to one draft comes from whose
  // draft it is.
  ConsoleDraftsTest() : db(store::Database::open(site.paths().db)) {
    app::set_user(site.paths().root, "writer",
                  {.password = "secret of writer", .system_set = "news|draft"});
    app::set_user(site.paths().root, "other",
                  {.password = "secret of other", .system_set = "news|draft"});
  }

  // A request that fails gives an empty string and the status is dropped, so tests that care about
  // a refusal or a redirect call site.get themselves.
  std::string page(const std::string& target) {
    auto res = site.get(target);
    return res ? res->body : "";
  }

  // A draft button pressed in the editor at `editor` with `typed` filled in;
  // the answer.
  httplib::Result press(const std::string& editor, const std::string& action,
                        httplib::Params typed = {}) {
    // The editor is loaded first because the button needs that page's token. Its DraftID, where
    // there is one, makes the press act on the draft shown instead of starting another.
    const std::string form = page(editor);
    httplib::Params fields{{"DraftAction", action}};
    // A hidden field the form does not have is left out of the post, not sent empty.
    for (const char* name : {"FormToken", "DraftID", "CategoryName"})
      if (const auto value = field_value(form, name)) fields.emplace(name, *value);
    // The category is fixed here and not read from the page, so a test that wants another one must
    // pass it.
    if (!typed.contains("CategoryID")) typed.emplace("CategoryID", "1,2");
    // The title defaults to the one in the form, so pressing a button on a stored draft does not
    // blank it.
    if (!typed.contains("Title")) typed.emplace("Title", field_value(form, "Title").value_or(""));
    // Params is a multimap and insert adds without replacing. A token, DraftID or CategoryName
    // given in `typed` would go out beside the one read from the form.
    for (const auto& field : typed) fields.insert(field);
    return site.post("/admin/news/NewsDraft.asp", fields);
  }

  // The draft a button's answer leads to.
  static std::string draft_of(const httplib::Result& res) {
    const std::string location = res ? res->get_header_value("Location") : "";
    // Eight is the length of "DraftID=". In "/x?DraftID=12&Done=save" the name starts at 3 and the
    // '&' is at 13, so 13 - 3 - 8 gives the two characters "12". Without a '&' the length becomes
    // huge and substr stops at the end of the string.
    const size_t at = location.find("DraftID=");
    if (at == std::string::npos) return "";
    return location.substr(at + 8, location.find('&', at) - at - 8);
  }

  // A stored time as the datetime-local input shows it.
  static std::string datetime(std::string stored) {
    // Index 10 is the blank after a ten-character date: "2024-05-06 09:30:00" becomes
    // "2024-05-06T09:30:00". A shorter value, the empty one included, is returned as it is.
    if (stored.size() > 10) stored[10] = 'T';
    return stored;
  }

  // Counts the rows whatever their approval, so 0 means that nothing was stored at all, not merely
  // that nothing is public.
  long long news() { return db.query("SELECT count(*) FROM News").field(0).integer(); }

  // Members are built in the order they are declared and destroyed in reverse: db needs site's
  // path when it opens, and it closes before site goes away.
  ConsoleSite site;
  store::Database db;
};

TEST_F(ConsoleDraftsTest, TheEditorOffersTheButtonsTheUserMayUse) {
  // The admin's hidden buttons belong to a stored draft, and the form opened here is a new one.
  // The writer's are hidden for want of the right to publish.
  const struct {
    const char* user;
    const char* password;
    std::vector<const char*> shown, hidden;
  } cases[] = {
      {"admin",
       ConsoleSite::kPassword,
       {"save", "publish", "save-draft", "submit-review", "publish-at", "schedule"},
       {"unschedule", "delete-draft"}},
      {"writer",
       "secret of writer",
       {"save-draft", "submit-review"},
       {"save", "publish", "publish-at", "schedule"}},
  };
  for (const auto& c : cases) {
    site.log_in(c.user, c.password);
    // %2C is the comma of the category chain "1,2", encoded for the query.
    const std::string editor = page("/admin/news/NewsAdd.asp?CategoryID=1%2C2&CategoryName=Sports");
    for (const char* id : c.shown) EXPECT_TRUE(has_id(editor, id)) << c.user << " " << id;
    for (const char* id : c.hidden) EXPECT_FALSE(has_id(editor, id)) << c.user << " " << id;
  }
}

// Follows one draft from saving through its editor to the article form's own post, then tries to
// publish it a second time.
TEST_F(ConsoleDraftsTest, AKeptDraftStaysOffTheSiteUntilItIsPublishedOnce) {
  site.log_in();
  auto saved = press("/admin/news/NewsAdd.asp?CategoryID=1%2C2&CategoryName=Sports", "save",
                     {{"Title", "Not yet"}, {"Content", "<p>secret body</p>"}});
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->status, 303);
  const std::string id = draft_of(saved);
  ASSERT_NE(id, "");
  // The test builds the address the save leads to, with Done=save for the notice, and reads the
  // fields back from the stored draft.
  const std::string editor = page("/admin/news/NewsAdd.asp?DraftID=" + id + "&Done=save");
  EXPECT_EQ(field_value(editor, "DraftID"), id);
  EXPECT_EQ(field_value(editor, "Title"), "Not yet");
  EXPECT_EQ(field_value(editor, "Content"), "<p>secret body</p>");
  EXPECT_NE(editor.find("The draft is saved."), std::string::npos);
  EXPECT_TRUE(has_id(editor, "delete-draft"));
  // Nothing of it is on the site.
  EXPECT_EQ(news(), 0);
  // The folder is checked besides the table, since a page written to disk would be public even
  // without a row in News.
  EXPECT_FALSE(fs::exists(site.paths().site_root / "news" / "sports"));

  // Published from its editor: one article, and the draft is done.
  httplib::Params add{{"result", "ADD"},     {"DraftID", id},
                      {"CategoryID", "1,2"}, {"CategoryName", "Sports"},
                      {"Title", "Not yet"},  {"Content", "<p>secret body</p>"},
                      {"Auditing", "Yes"},   {"FormToken", *field_value(editor, "FormToken")}};
  auto published = site.post("/admin/news/NewsSave.asp", add);
  ASSERT_TRUE(published);
  EXPECT_EQ(published->status, 303) << published->body;
  EXPECT_NE(published->get_header_value("Location").find("did=added"), std::string::npos);
  EXPECT_EQ(news(), 1);
  // The first post has used up its token, and sending it again would only test the guard against
  // repeated forms. A token from a blank editor gets the post past that guard, so the finished
  // draft itself must stop a second article. The old token is erased first because emplace would
  // keep both.
  add.erase("FormToken");
  add.emplace("FormToken", *field_value(page("/admin/news/NewsAdd.asp"), "FormToken"));
  auto again = site.post("/admin/news/NewsSave.asp", add);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->body.find("The article has been added."), std::string::npos);
  EXPECT_EQ(news(), 1);
  // A published draft no longer opens for editing: its address redirects to the article it became.
  auto opened = site.get("/admin/news/NewsAdd.asp?DraftID=" + id);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->status, 303);
  EXPECT_NE(opened->get_header_value("Location").find("NewsID="), std::string::npos);
}

TEST_F(ConsoleDraftsTest, AFormSentTwiceKeepsOneDraft) {
  site.log_in();
  const std::string editor = page("/admin/news/NewsAdd.asp");
  // The fields carry no DraftID, so the shared token is all that tells the server the second post
  // is the first one again.
  const httplib::Params fields{{"DraftAction", "save"},
                               {"FormToken", *field_value(editor, "FormToken")},
                               {"CategoryID", "1,2"},
                               {"Title", "Twice"}};
  auto first = site.post("/admin/news/NewsDraft.asp", fields);
  auto second = site.post("/admin/news/NewsDraft.asp", fields);
  ASSERT_TRUE(first && second);
  // Two failed answers would also compare equal, as two empty ids. The count below shows that a
  // draft was really kept.
  EXPECT_EQ(draft_of(first), draft_of(second));
  EXPECT_EQ(db.query("SELECT count(*) FROM NewsDrafts").field(0).integer(), 1);
}

TEST_F(ConsoleDraftsTest, AWriterSubmitsForReviewAndTheEditorsSeeItWaiting) {
  site.log_in("writer", "secret of writer");
  auto submitted = press("/admin/news/NewsAdd.asp", "review", {{"Title", "Please look"}});
  const std::string id = draft_of(submitted);
  // Stops here on an empty id, which std::stoll would answer with an exception further down.
  ASSERT_NE(id, "") << (submitted ? submitted->body : "");
  EXPECT_EQ(drafts::find(db, std::stoll(id))->state, drafts::kReview);
  // His own list shows it; he may not schedule it, nor publish it.
  EXPECT_TRUE(has_id(page("/admin/base/menu.asp"), "draft-open-" + id));
  // The writer's page has no schedule button, so this post checks that the server refuses the
  // action itself and does not rely on the button being hidden.
  auto scheduling = press("/admin/news/NewsAdd.asp?DraftID=" + id, "schedule",
                          {{"PublishAt", "2024-05-06T08:00:00"}});
  ASSERT_TRUE(scheduling);
  EXPECT_EQ(scheduling->status, 403);
  const std::string editor = page("/admin/news/NewsAdd.asp?DraftID=" + id);
  auto add =
      site.post("/admin/news/NewsSave.asp", {{"result", "ADD"},
                                             {"DraftID", id},
                                             {"CategoryID", "1,2"},
                                             {"Title", "Please look"},
                                             {"Content", "x"},
                                             {"FormToken", *field_value(editor, "FormToken")}});
  ASSERT_TRUE(add);
  // What counts is the outcome: no article, and a draft still waiting for review as if the post
  // had not come.
  EXPECT_EQ(news(), 0);
  EXPECT_EQ(drafts::find(db, std::stoll(id))->state, drafts::kReview);

  // Another writer neither opens nor changes it.
  site.log_in("other", "secret of other");
  auto opened = site.get("/admin/news/NewsAdd.asp?DraftID=" + id);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->status, 403);
  EXPECT_FALSE(has_id(page("/admin/base/menu.asp"), "review-open-" + id));

  // log_in without arguments is the admin, whose start page lists drafts that others have
  // submitted.
  site.log_in();
  const std::string home = page("/admin/base/menu.asp");
  EXPECT_TRUE(has_id(home, "review-open-" + id)) << home;
  EXPECT_NE(home.find("Please look"), std::string::npos);
}

TEST_F(ConsoleDraftsTest, AScheduleIsSetMovedAndTakenBack) {
  site.log_in();
  // The steps run on one draft and build on each other. A time without seconds is stored with
  // ":00", a time that cannot be read answers 422 and leaves 09:30:00 standing, and taking the
  // schedule back empties the time.
  const struct {
    const char* action;
    const char* publish_at;
    const char* state;
    const char* stored_at;
    int status;
  } steps[] = {
      {"schedule", "2024-05-06T09:00:00", drafts::kScheduled, "2024-05-06 09:00:00", 303},
      {"schedule", "2024-05-06T09:30", drafts::kScheduled, "2024-05-06 09:30:00", 303},
      {"schedule", "not a time", drafts::kScheduled, "2024-05-06 09:30:00", 422},
      {"unschedule", "", drafts::kDraft, "", 303},
  };
  std::string id;
  for (const auto& s : steps) {
    // Only the first step opens a blank editor and so creates the draft; the later ones reopen it
    // by its id.
    const std::string editor =
        id.empty() ? "/admin/news/NewsAdd.asp" : "/admin/news/NewsAdd.asp?DraftID=" + id;
    auto res = press(editor, s.action, {{"Title", "Timed"}, {"PublishAt", s.publish_at}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, s.status) << s.action << " " << s.publish_at << res->body;
    if (id.empty()) id = draft_of(res);
    // Read from the table again after each step, so the refused one is seen to have changed
    // nothing.
    const drafts::Draft d = *drafts::find(db, std::stoll(id));
    EXPECT_EQ(d.state, s.state) << s.action << " " << s.publish_at;
    EXPECT_EQ(d.publish_at, s.stored_at) << s.action << " " << s.publish_at;
    if (d.state == drafts::kScheduled) {
      // A fresh GET shows what is stored: after the refused step it is 09:30:00 again, not the
      // "not a time" that was typed.
      const std::string shown = page("/admin/news/NewsAdd.asp?DraftID=" + id);
      EXPECT_TRUE(has_id(shown, "unschedule"));
      EXPECT_EQ(field_value(shown, "PublishAt"), datetime(s.stored_at));
      EXPECT_EQ(d.scheduled_by, "admin");
    }
  }
  EXPECT_EQ(news(), 0);
  // A publish the server tried and the page refused says why in the editor.
  db.execute("UPDATE NewsDrafts SET LastError = 'the category is gone' WHERE DraftID = ?", {id});
  const std::string failed = page("/admin/news/NewsAdd.asp?DraftID=" + id);
  EXPECT_TRUE(has_id(failed, "draft-error"));
  EXPECT_NE(failed.find("The scheduled publish failed: the category is gone"), std::string::npos);
}

}  // namespace
}  // namespace orvo::testing
