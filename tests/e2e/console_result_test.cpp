// The console's result page over HTTP: a run that a console form sent and
// that succeeded sends the browser on to Done.asp, which says the engine's
// message for what was done and shows each article with its address and
// live state; refusals and other callers' runs keep the engine's answer.
#include <gtest/gtest.h>
#include <re2/re2.h>

#include "console/console_site.h"
#include "store/database.h"

namespace orvo::testing {
namespace {

constexpr const char* kSave = "/admin/news/NewsSave.asp";

class ConsoleResultTest : public ::testing::Test {
 protected:
  ConsoleResultTest() : db(store::Database::open(site.paths().db)) { site.log_in(); }

  // The editor's form for a new article in News, as the browser sends it.
  httplib::Params new_article(const std::string& title) {
    auto editor = site.get("/admin/news/NewsAdd.asp?CategoryName=News&CategoryID=1");
    httplib::Params form = {{"result", "ADD"}, {"CategoryID", "1"},     {"CategoryName", "News"},
                            {"Title", title},  {"Content", "<p>x</p>"}, {"Auditing", "1"}};
    if (editor)
      if (const auto token = field_value(editor->body, "FormToken"))
        form.emplace("FormToken", *token);
    return form;
  }

  std::string newest() { return db.query("SELECT max(NewsID) FROM News").field(0).text(); }

  ConsoleSite site;
  store::Database db;
};

TEST_F(ConsoleResultTest, AnArticleAddedFromTheEditorLandsOnTheResultPage) {
  auto res = site.post(kSave, new_article("Landed"));
  ASSERT_TRUE(res);
  const std::string id = newest();
  ASSERT_EQ(res->status, 303) << res->body;
  ASSERT_EQ(res->get_header_value("Location"), "/admin/news/Done.asp?did=added&NewsID=" + id);

  auto done = site.get(res->get_header_value("Location"));
  ASSERT_TRUE(done);
  ASSERT_EQ(done->status, 200);
  const std::string& page = done->body;
  EXPECT_TRUE(RE2::PartialMatch(page, "id=\"notice\">The article has been added.</p>")) << page;
  const std::string address = site.origin() + "/news/" +
                              db.query(
                                    "SELECT DatePath || '/' || "
                                    "FileName FROM News")
                                  .field(0)
                                  .text() +
                              ".htm";
  EXPECT_NE(page.find("<a href=\"" + address + "\" id=\"done-address-" + id + "\""),
            std::string::npos)
      << page;
  EXPECT_TRUE(RE2::PartialMatch(page, "class=\"publish-state [a-z]+\" id=\"publish-" + id + "\""));
  EXPECT_TRUE(
      RE2::PartialMatch(page, "id=\"done\"[^>]*class=\"publish-states\" data-live=\"live\""));
  EXPECT_NE(page.find("href=\"/admin/news/NewsAdd.asp?NewsID=" + id + "\" id=\"done-edit-" + id),
            std::string::npos);
  EXPECT_TRUE(has_id(page, "done-list"));
  EXPECT_TRUE(has_id(page, "done-new"));
}

TEST_F(ConsoleResultTest, TheListsRunsLandOnTheResultPageAndTheEngineSaysWhatWasDone) {
  const long long a = site.add_article("1", "A", "2024-01-01 10:00:00", false);
  const long long b = site.add_article("1", "B", "2024-01-02 10:00:00", false);
  const std::string an = std::to_string(a), bn = std::to_string(b);
  const struct {
    const char* exe;
    const char* did;
    const char* message;
  } runs[] = {{"auditing", "approved", "The selected articles have been approved."},
              {"deauditing", "withdrawn", "The selected articles have been withdrawn."},
              {"move", "moved", "The selected articles have been moved."},
              {"del", "deleted", "The selected articles have been deleted."}};
  for (const auto& run : runs) {
    auto res = site.post(kSave, {{"result", "exe"},
                                 {"From", "console"},
                                 {"CategoryID", run.exe == std::string("del") ? "1,2" : "1"},
                                 {"CategoryName", "News"},
                                 {"DelID", an},
                                 {"DelID", bn},
                                 {"NewCategory", "2"},
                                 {"exe", run.exe}});
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 303) << run.exe << res->body;
    const std::string chain = run.exe == std::string("del") ? "1,2" : "1";
    EXPECT_EQ(res->get_header_value("Location"), std::string("/admin/news/Done.asp?did=") +
                                                     run.did + "&NewsID=" + an + "&NewsID=" + bn +
                                                     "&CategoryID=" + chain);
    auto done = site.get(res->get_header_value("Location"));
    ASSERT_TRUE(done);
    EXPECT_NE(done->body.find(std::string("id=\"notice\">") + run.message), std::string::npos)
        << done->body;
    if (run.exe == std::string("del")) {
      EXPECT_NE(done->body.find("id=\"done-gone\">Articles: " + an + ", " + bn), std::string::npos);
      EXPECT_FALSE(has_id(done->body, "done-" + an));
    } else {
      EXPECT_TRUE(has_id(done->body, "done-" + an));
      EXPECT_TRUE(has_id(done->body, "done-address-" + bn));
    }
  }
  EXPECT_EQ(db.query("SELECT count(*) FROM News").field(0).integer(), 0);
}

// What the administration page answers anyone else, and any refusal, stays.
TEST_F(ConsoleResultTest, RefusalsAndOtherCallersKeepTheEnginesAnswer) {
  const long long a = site.add_article("1", "A", "2024-01-01 10:00:00", false);
  httplib::Params bare = new_article("Bare");
  bare.erase("FormToken");
  const struct {
    const char* what;
    httplib::Params form;
    const char* shown;
  } cases[] = {
      {"an ADD without a token", bare, "The article has been added."},
      {"a list run without the mark",
       {{"result", "exe"}, {"CategoryID", "1"}, {"DelID", std::to_string(a)}, {"exe", "auditing"}},
       "The selected articles have been approved."},
      {"a refused list run of the console",
       {{"result", "exe"}, {"From", "console"}, {"CategoryID", "1"}, {"exe", "auditing"}},
       "No article is selected."},
      {"a refused move of the console",
       {{"result", "exe"},
        {"From", "console"},
        {"CategoryID", "1"},
        {"DelID", std::to_string(a)},
        {"NewCategory", "1"},
        {"exe", "move"}},
       "background='../images/err_bg.gif'"},
  };
  for (const auto& c : cases) {
    auto res = site.post(kSave, c.form);
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(res->status, 200) << c.what;
    EXPECT_EQ(res->get_header_value("Location"), "") << c.what;
    EXPECT_NE(res->body.find(c.shown), std::string::npos) << c.what << "\n" << res->body;
  }
}

TEST_F(ConsoleResultTest, TheResultPageTakesNoTextFromItsAddress) {
  auto res = site.get("/admin/news/Done.asp?did=%3Cb%3Egot%20you&NewsID=x%22&CategoryID=%22");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_FALSE(has_id(res->body, "notice"));
  EXPECT_EQ(res->body.find("got you"), std::string::npos) << res->body;
  EXPECT_FALSE(has_id(res->body, "done-gone"));
}

// The list of every category names the category of the articles ticked (its
// script does); sent without one, the console says why and nothing runs.
TEST_F(ConsoleResultTest, AListRunOfTheConsoleWithoutACategoryIsRefusedBeforeItRuns) {
  const long long a = site.add_article("1", "A", "2024-01-01 10:00:00", false);
  auto res = site.post(kSave, {{"result", "exe"},
                               {"From", "console"},
                               {"CategoryID", ""},
                               {"DelID", std::to_string(a)},
                               {"exe", "auditing"}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 422);
  EXPECT_TRUE(has_id(res->body, "problem"));
  EXPECT_NE(res->body.find("all of one category"), std::string::npos) << res->body;
  EXPECT_EQ(db.query("SELECT Auditing FROM News").field(0).integer(), 0);
}

}  // namespace
}  // namespace orvo::testing
