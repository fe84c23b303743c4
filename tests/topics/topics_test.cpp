// The special-topic actions and pages, through whole requests.
#include <gtest/gtest.h>

#include "news/list_fixture.h"
#include "topics/topic_pages.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Despite its name, this is expected at the start of a written page. Its date is not the topic's
// own: add_topic stores 2005-01-01.
constexpr const char* kTrailer =
    "<!--Published Date:2005-03-01 09:30:05   Power by news.example-->\r\n";

class TopicsTest : public ::testing::Test {
 protected:
  // Inserts the row directly, so no page is written until an action does it. The template puts a
  // number before the bar and up to five article titles after it, each followed by a comma, so one
  // page shows both which number the writer was given and which articles it found. Returns the id
  // as text, ready for a form field.
  std::string add_topic(int id, const std::string& file, const std::string& title) {
    site.db().execute(
        "INSERT INTO SpecialtyNews (SpecialtyNewsID, SpecialtyID, Title, FileName, Content, "
        "InputDate) "
        "VALUES (?, 1, ?, ?, '[qx:nextpage]|[qx:loop qx:newstype=ztnews,qx:newscount=5][qx:title],"
        "[/qx:loop]', '2005-01-01 00:00:00')",
        {id, title, file});
    return std::to_string(id);
  }
  fs::path topic_page(const std::string& file) const {
    return site.root() / "special" / (file + ".htm");
  }
  // GoogleTest builds a new fixture object for each test, so rows and pages from one test are not
  // seen by the next.
  ListSite site;
};

// Topic 1 exists beforehand and has an article, so a page written with the wrong number would show
// that article's title. The new topic has none, hence nothing between the content markers.
TEST_F(TopicsTest, AddingATopicWritesItsPage) {
  add_topic(1, "first", "First");
  site.publish({.title = "in topic 1", .topic = 1});
  const auto run = site.as("admin", {{"result", "Specialty"},
                                     {"action", "add"},
                                     {"SpecialtyID", "1"},
                                     {"Title", "Elections"},
                                     {"FileName", "elections"},
                                     {"ReviewTemplet",
                                      "[qx:nextpage]|[qx:loop qx:newstype=ztnews,qx:newscount=5]"
                                      "[qx:title],[/qx:loop]"}});
  EXPECT_TRUE(has(run->response.body(), "The special topic has been added."))
      << run->response.body();
  EXPECT_TRUE(has(run->response.body(),
                  "window.location='../Specialty/SpecialtyManage.asp?SpecialtyID=1'"));
  // The form carries no id for the new topic, so it is read back through the unique file name.
  const std::string id =
      site.db()
          .query("SELECT SpecialtyNewsID FROM SpecialtyNews WHERE FileName = 'elections'")
          .field(0)
          .text();
  // The new topic's page lists the new topic, not topic 1.
  EXPECT_EQ(read_file(topic_page("elections")),
            kTrailer + id + "|<!--Content Start--><!--Content End-->\r\n");
}

TEST_F(TopicsTest, IncompleteTopicsAreRefused) {
  const std::string id = add_topic(3, "old", "Old title");
  const host::FieldList base = {
      {"result", "Specialty"}, {"action", "modify"}, {"SpecialtyNewsID", id}};
  // Each form spoils one field and keeps the others usable: an empty title, a file name with a
  // path in it, a file name that is only dots, and a SpecialtyID other than the topic's own 1.
  const std::vector<host::FieldList> forms = {
      {{"SpecialtyID", "1"}, {"Title", ""}, {"FileName", "old"}, {"ReviewTemplet", "x"}},
      {{"SpecialtyID", "1"}, {"Title", "t"}, {"FileName", "../old"}, {"ReviewTemplet", "x"}},
      {{"SpecialtyID", "1"}, {"Title", "t"}, {"FileName", ".."}, {"ReviewTemplet", "x"}},
      {{"SpecialtyID", "9"}, {"Title", "t"}, {"FileName", "old"}, {"ReviewTemplet", "x"}},
  };
  for (const host::FieldList& form : forms) {
    host::FieldList fields = base;
    fields.insert(fields.end(), form.begin(), form.end());
    const auto run = site.as("admin", fields);
    EXPECT_TRUE(has(run->response.body(), "The special topic is incomplete"))
        << run->response.body();
  }
  // Checked once after the loop: three of the forms carry the title "t" and one an empty title, so
  // an update by any of them would show here.
  EXPECT_EQ(site.db().query("SELECT Title FROM SpecialtyNews").field(0).text(), "Old title");
}

// DelID is sent once per selected topic. Only topic three gets a page file, so the deletion must
// also cope with topic four, whose page was never written.
TEST_F(TopicsTest, DeletingTopicsRemovesTheirPagesAndRows) {
  const std::string a = add_topic(3, "three", "Three");
  const std::string b = add_topic(4, "four", "Four");
  write_file(topic_page("three"), "page");
  const auto run = site.as("admin", {{"result", "Specialty"},
                                     {"action", "del"},
                                     {"SpecialtyID", "1"},
                                     {"DelID", a},
                                     {"DelID", b}});
  EXPECT_TRUE(has(run->response.body(), "The selected special topics have been deleted."));
  EXPECT_FALSE(fs::exists(topic_page("three")));
  EXPECT_TRUE(site.db().query("SELECT * FROM SpecialtyNews").eof());
}

// Three topics are selected, so the steps are 1/3, 2/3 and 3/3 of 100. The expected text has 15
// significant digits, which rounds the second to 66.6666666666667, and the whole number 100 has no
// decimals. The page for topic four starts with 2, its place in the selection, yet lists the
// article stored under topic id 4.
TEST_F(TopicsTest, RewritingShowsItsProgress) {
  const std::string a = add_topic(3, "three", "Three"), b = add_topic(4, "four", "Four"),
                    c = add_topic(5, "five", "Five");
  site.publish({.title = "art", .topic = 4});
  const auto run = site.as("admin", {{"result", "Specialty"},
                                     {"action", "rewrite"},
                                     {"SpecialtyID", "1"},
                                     {"DelID", a},
                                     {"DelID", b},
                                     {"DelID", c}});
  const std::string& body = run->response.body();
  // Matched as one unbroken string, so the order of the steps and the final clearing of the text
  // are checked too.
  const std::string progress =
      "<span id=txt2 name=txt2 style=\"font-size:9pt\">0</span><span "
      "style=\"font-size:9pt\"></span>"
      "<script>txt2.innerHTML=\"Writing topic: Three<br>Done:33.3333333333333%\" ;</script>"
      "<script>txt2.innerHTML=\"Writing topic: Four<br>Done:66.6666666666667%\" ;</script>"
      "<script>txt2.innerHTML=\"Writing topic: Five<br>Done:100%\" ;</script>"
      "<script>txt2.innerHTML=\"\"</script>";
  EXPECT_TRUE(has(body, progress)) << body;
  // One flush for each topic, which lets the browser show a step before the next page is written.
  EXPECT_EQ(run->response.flushes().size(), 3u);
  EXPECT_TRUE(has(body, "All special-topic pages have been written anew."));
  // The position among the selected topics finds each topic's articles.
  EXPECT_EQ(read_file(topic_page("four")),
            kTrailer + std::string("2|<!--Content Start-->art,\r\n<!--Content End-->\r\n"));
}

// With no action field the request only redirects, and the SpecialtyID is carried into the address
// so that the same list opens again.
TEST_F(TopicsTest, NoActionGoesBackToTheTopicList) {
  const auto run = site.as("admin", {{"result", "Specialty"}, {"SpecialtyID", "1"}});
  EXPECT_EQ(run->response.redirected_to(), "../Specialty/SpecialtyManage.asp?SpecialtyID=1");
}

// Calls the writer directly instead of through an action. Both an empty id and "0" count as no
// topic: nothing goes to the response, and not even the folder for topic pages is created.
TEST_F(TopicsTest, NoTopicWritesNothing) {
  auto run = site.request({});
  front::Context ctx(run->objects());
  // The database has to be set before desk() is handed to the writer, since a context built by
  // hand is given its connection here.
  ctx.database = store::Database::open(site.db_file());
  for (const char* none : {"", "0"}) topics::createspecialty(ctx.desk(), none);
  EXPECT_EQ(run->response.body(), "");
  EXPECT_FALSE(fs::exists(site.root() / "special"));
}

}  // namespace
}  // namespace orvo::testing
