// Typing becomes a draft by itself, over HTTP: the first kept text of a new
// article with a title or a body makes one draft and answers its id, the
// next texts of that draft change it (its state stays), a user without the
// draft keys keeps his text only; and an ADD of one's own draft needs only
// the key to add, an ADD of another's the approval key too.
#include <gtest/gtest.h>

#include "app/instance.h"
#include "console/console_site.h"
#include "store/autosave.h"
#include "store/database.h"
#include "store/drafts.h"

namespace orvo::testing {
namespace {

namespace drafts = store::drafts;

constexpr const char* kPage = "/admin/news/Autosave.asp";

struct Account {
  const char* name;
  const char* password;
  const char* system_set;
};

// Besides the administrator: a writer, an adder without the approval key,
// and a user who may change articles but keeps no drafts.
constexpr Account kWriter{"writer", "secret of writer", "news|draft"};
constexpr Account kAdder{"adder", "secret of adder", "news|add"};
constexpr Account kKeyless{"keyless", "secret of keyless", "news|modify"};

class ConsoleAutosaveDraftTest : public ::testing::Test {
 protected:
  ConsoleAutosaveDraftTest() : db(store::Database::open(site.paths().db)) {
    for (const Account& a : {kWriter, kAdder, kKeyless})
      app::set_user(site.paths().root, a.name,
                    {.password = a.password, .system_set = a.system_set});
    site.log_in();
  }

  void log_in(const Account& a) { site.log_in(a.name, a.password); }

  // The answer's body, or its status when it is no 200.
  std::string keep(const std::string& target, const std::string& fields) {
    auto res = site.post(kPage, {{"Target", target}, {"Fields", fields}});
    if (!res) return "(no answer)";
    return res->status == 200 ? res->body : std::to_string(res->status) + " " + res->body;
  }
  std::string kept(const std::string& user, const std::string& target) {
    store::Cursor c = store::autosave::read(db, user, target);
    return c.eof() ? "(none)" : c.field("Fields").text();
  }
  long long count(const char* table) {
    return db.query(std::string("SELECT count(*) FROM ") + table).field(0).integer();
  }
  drafts::Draft draft(std::int64_t id) { return drafts::find(db, id).value_or(drafts::Draft{}); }
  std::string page(const std::string& target) {
    auto res = site.get(target);
    return res ? res->body : "";
  }

  // An ADD of the editor form with `DraftID`, as #save or #publish sends it.
  httplib::Result add(std::int64_t id, const std::string& title) {
    const std::string editor = page("/admin/news/NewsAdd.asp");
    return site.post("/admin/news/NewsSave.asp",
                     {{"result", "ADD"},
                      {"DraftID", std::to_string(id)},
                      {"CategoryID", "1"},
                      {"CategoryName", "News"},
                      {"Title", title},
                      {"Content", "<p>body</p>"},
                      {"Auditing", "Yes"},
                      {"FormToken", field_value(editor, "FormToken").value_or("")}});
  }

  ConsoleSite site;
  store::Database db;
};

TEST_F(ConsoleAutosaveDraftTest, TheFirstTextMakesOneDraftTheNextOnesChangeIt) {
  // An editor opened and not typed in: no draft yet.
  EXPECT_EQ(keep("new", "CategoryName=News&CategoryID=1&NewsRate=2&Click=0"),
            "{\"saved_at\":\"2024-05-06 07:08:09\"}");
  EXPECT_EQ(count("NewsDrafts"), 0);

  const std::string first =
      "result=ADD&CategoryName=News&CategoryID=1&Title=Ferry+times&Content=%3Cp%3EMay%3C%2Fp%3E";
  EXPECT_EQ(keep("new", first), "{\"saved_at\":\"2024-05-06 07:08:09\",\"draft_id\":1}");
  const drafts::Draft made = draft(1);
  EXPECT_EQ(made.state, drafts::kDraft);
  EXPECT_EQ(made.author, "admin");
  EXPECT_EQ(made.chain, "1");
  EXPECT_EQ(made.title, "Ferry times");
  EXPECT_EQ(made.fields,
            "CategoryID=1&CategoryName=News&Title=Ferry%20times&Content=%3Cp%3EMay%3C%2Fp%3E");
  EXPECT_EQ(made.created_at, "2024-05-06 07:08:09");
  // Kept as the draft's text now: a new editor offers it no more.
  EXPECT_EQ(kept("admin", "new"), "(none)");
  EXPECT_EQ(kept("admin", "draft:1"), first);

  site.clock().set({2024, 5, 6, 7, 8, 39});
  const std::string second =
      "result=ADD&DraftID=1&CategoryName=News&CategoryID=1&Title=Ferry+times+moved&Content=x";
  EXPECT_EQ(keep("draft:1", second), "{\"saved_at\":\"2024-05-06 07:08:39\",\"draft_id\":1}");
  EXPECT_EQ(count("NewsDrafts"), 1);
  const drafts::Draft changed = draft(1);
  EXPECT_EQ(changed.title, "Ferry times moved");
  EXPECT_EQ(changed.fields, "CategoryID=1&CategoryName=News&Title=Ferry%20times%20moved&Content=x");
  EXPECT_EQ(changed.changed_at, "2024-05-06 07:08:39");
  EXPECT_EQ(changed.created_at, "2024-05-06 07:08:09");

  // The draft's editor holds the latest text; the home lists it among the
  // drafts, not among the unsaved texts, which it holds already.
  const std::string editor = page("/admin/news/NewsAdd.asp?DraftID=1");
  EXPECT_EQ(field_value(editor, "Title"), "Ferry times moved");
  EXPECT_EQ(field_value(editor, "DraftID"), "1");
  const std::string home = page("/admin/base/menu.asp");
  EXPECT_TRUE(has_id(home, "draft-open-1")) << home;
  EXPECT_NE(home.find("id=\"unsaved\" hidden"), std::string::npos) << home;
  // A kept text the draft does not hold (a change by hand since) is listed.
  db.execute("UPDATE NewsDrafts SET Fields = 'Title=other', Title = 'other'");
  EXPECT_EQ(page("/admin/base/menu.asp").find("id=\"unsaved\" hidden"), std::string::npos);
}

TEST_F(ConsoleAutosaveDraftTest, OnlyAUserWhoMayKeepDraftsGetsOne) {
  const struct {
    Account account;
    bool drafted;
  } cases[] = {
      {kKeyless, false},
      {kWriter, true},
      {kAdder, true},
  };
  for (const auto& c : cases) {
    log_in(c.account);
    const long long before = count("NewsDrafts");
    const std::string answer = keep("new", "CategoryID=1&Title=Pitch");
    EXPECT_EQ(answer.find("draft_id") != std::string::npos, c.drafted) << c.account.name << answer;
    EXPECT_EQ(count("NewsDrafts"), before + (c.drafted ? 1 : 0)) << c.account.name;
    EXPECT_EQ(kept(c.account.name, "new"), c.drafted ? "(none)" : "CategoryID=1&Title=Pitch")
        << c.account.name;
  }
}

TEST_F(ConsoleAutosaveDraftTest, ADraftTakesTheTextOfWhoMayChangeItAndKeepsItsState) {
  log_in(kWriter);
  ASSERT_NE(keep("new", "Title=Writer%27s").find("\"draft_id\":1"), std::string::npos);
  site.log_in();
  ASSERT_NE(keep("new", "Title=Admin%27s").find("\"draft_id\":2"), std::string::npos);
  ASSERT_NE(keep("new", "Title=Timed").find("\"draft_id\":3"), std::string::npos);
  ASSERT_NE(keep("new", "Title=Looked+at").find("\"draft_id\":4"), std::string::npos);
  ASSERT_NE(keep("new", "Title=Gone+out").find("\"draft_id\":5"), std::string::npos);
  drafts::schedule(db, 3, "2024-05-06 09:00:00", "admin", "2024-05-06 07:08:09");
  drafts::set_state(db, 4, drafts::kReview, "admin", "2024-05-06 07:08:09");
  drafts::mark_published(db, 5, 77);

  const struct {
    Account account;
    std::int64_t id;
    bool taken;
    const char* state;
  } cases[] = {
      {kWriter, 1, true, drafts::kDraft},
      {kWriter, 2, false, drafts::kDraft},                               // another's
      {{"admin", ConsoleSite::kPassword, ""}, 1, true, drafts::kDraft},  // changes others'
      {{"admin", ConsoleSite::kPassword, ""}, 3, true, drafts::kScheduled},
      {{"admin", ConsoleSite::kPassword, ""}, 4, true, drafts::kReview},
      {{"admin", ConsoleSite::kPassword, ""}, 5, false, drafts::kPublished},
      {kKeyless, 2, false, drafts::kDraft},
  };
  for (const auto& c : cases) {
    log_in(c.account);
    const std::string target = "draft:" + std::to_string(c.id);
    const std::string fields = std::string("Title=By+") + c.account.name;
    const std::string before = draft(c.id).title;
    const std::string answer = keep(target, fields);
    EXPECT_EQ(answer.find("draft_id") != std::string::npos, c.taken) << c.account.name << c.id;
    const drafts::Draft after = draft(c.id);
    EXPECT_EQ(after.title, c.taken ? std::string("By ") + c.account.name : before)
        << c.account.name << c.id;
    EXPECT_EQ(after.state, c.state) << c.account.name << c.id;
    // Kept as the user's text all the same: the fallback, offered back.
    EXPECT_EQ(kept(c.account.name, target), fields) << c.account.name << c.id;
  }
  EXPECT_EQ(draft(3).publish_at, "2024-05-06 09:00:00");
  EXPECT_EQ(count("NewsDrafts"), 5);
}

TEST_F(ConsoleAutosaveDraftTest, AnAdderStoresHisOwnDraftNotAnothersAndNotApproved) {
  log_in(kWriter);
  ASSERT_NE(keep("new", "CategoryID=1&Title=Not+his").find("\"draft_id\":1"), std::string::npos);
  log_in(kAdder);
  ASSERT_NE(keep("new", "CategoryID=1&Title=His+own").find("\"draft_id\":2"), std::string::npos);

  // His own draft's editor stores it as a new article's does; he may not publish.
  const std::string editor = page("/admin/news/NewsAdd.asp?DraftID=2");
  for (const char* id : {"save", "save-draft", "delete-draft"})
    EXPECT_TRUE(has_id(editor, id)) << id;
  for (const char* id : {"publish", "schedule"}) EXPECT_FALSE(has_id(editor, id)) << id;

  auto others = add(1, "Not his");
  ASSERT_TRUE(others);
  EXPECT_EQ(count("News"), 0) << others->body;
  EXPECT_EQ(draft(1).state, drafts::kDraft);

  auto own = add(2, "His own");
  ASSERT_TRUE(own);
  EXPECT_EQ(own->status, 303) << own->body;
  EXPECT_NE(own->get_header_value("Location").find("did=added"), std::string::npos);
  {
    // Read whole: an open cursor would keep this connection's view of the file.
    store::Cursor row = db.query("SELECT NewsID, Auditing, InputUser FROM News");
    ASSERT_FALSE(row.eof());
    EXPECT_FALSE(row.field("Auditing").truth());
    EXPECT_EQ(row.field("InputUser").text(), "adder");
    EXPECT_EQ(draft(2).news_id, row.field("NewsID").integer());
  }
  EXPECT_EQ(draft(2).state, drafts::kPublished);
  EXPECT_EQ(kept("adder", "draft:2"), "(none)");

  // Once only, as every publish of a draft.
  auto again = add(2, "His own");
  ASSERT_TRUE(again);
  EXPECT_EQ(count("News"), 1);

  // The administrator publishes the writer's draft: an approval.
  site.log_in();
  auto approved = add(1, "Not his");
  ASSERT_TRUE(approved);
  EXPECT_EQ(approved->status, 303) << approved->body;
  EXPECT_EQ(draft(1).state, drafts::kPublished);
  EXPECT_TRUE(
      db.query("SELECT Auditing FROM News WHERE NewsID = ?", {draft(1).news_id}).field(0).truth());
}

}  // namespace
}  // namespace orvo::testing
