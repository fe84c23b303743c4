// A regeneration run that writes its pages on several threads gives the
// files, the result page (with its flushes) and the event log of a run on one.
#include <gtest/gtest.h>

#include <thread>

#include "engine/component.h"
#include "news/list_fixture.h"
#include "regen/slice_helper.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  std::map<std::string, std::string> files;  // below the site root, the admin folder left out
  std::string page;
  std::vector<size_t> flushes;
  std::vector<std::string> log;
};

class ParallelRegenerationTest : public ::testing::Test {
 protected:
  ParallelRegenerationTest() {
    site.db().execute(
        "UPDATE Category SET PageSize = 3, NewsTemplet = ? WHERE CategoryID = 17",
        {"<h1>[QX:Title]</h1>[qx:content]|[qx:source]|[qx:navigation]|[qx:keyword]|[qx:click]"
         "[qx:correlation qx:newscount=3]<a href=[qx:newspath]>[qx:title]</a>[/qx:correlation]"
         "[qx:review]say[/qx:review]|[qx:year]-[qx:month]"});
    site.db().execute(
        "UPDATE Config SET WordSize = 40, ReviewCount = 2, ReviewTemplet = ? ",
        {"[qx:title] [qx:allreviewcount]: [qx:loop]<p>[qx:reviewname] [qx:content]</p>[/qx:loop]"
         "[qx:review]say[/qx:review] [qx:nextpage]"});
    site.db().execute("INSERT INTO SourceManage (SourceName, SourceUrl) VALUES ('Wire', 'w.ex')");
    site.db().execute("INSERT INTO UrlManage (UrlName, UrlPath) VALUES ('body', 'u.ex')");
    site.db().execute(
        "INSERT INTO IndexManage (IndexPath, IndexTemplet, AtUp) VALUES (?, 'front', 0)",
        {(site.root() / "index.htm").string()});
    for (int i = 0; i < 40; ++i) {
      const std::string n = std::to_string(i);
      // Some long bodies that split into pages, some marked ones; a date
      // that is not a date and a date folder that is not a plain name give
      // error lines amid the progress.
      const std::string body = i % 3 == 0 ? "body " + std::string(30, 'x') + "<BR>" + n +
                                                std::string(30, 'y') + "<BR>end"
                               : i % 5 == 0 ? "first[QX:Page]second " + n
                                            : "body of " + n;
      const std::int64_t id =
          site.db()
              .query(
                  "INSERT INTO News (CategoryID, Title, Content, Keyword, Source, InputDate, "
                  "FileName, "
                  "DatePath, Auditing, Author) VALUES (?, ?, ?, ?, ?, ?, ?, ?, -1, 'Ann') "
                  "RETURNING NewsID",
                  {i % 4 == 0 ? "3" : "3,17", "Article " + n, body, i % 2 ? "sport" : "sport|" + n,
                   i % 3 ? "Wire" : "",
                   i == 7 ? "soon" : "2005-03-01 09:" + std::to_string(10 + i) + ":00",
                   "0930" + std::to_string(10 + i), i == 11 ? ".." : "20050301"})
              .field(0)
              .integer();
      for (int r = 0; r < i % 4; ++r)
        site.db().execute(
            "INSERT INTO Review (NewsID, ReviewName, ReviewContent, InputDate) VALUES (?, ?, "
            "'<b>fine</b>', ?)",
            {id, "reader " + std::to_string(r), "2005-03-02 00:00:0" + std::to_string(r)});
    }
  }

  Outcome regenerate(int jobs, const std::string& server_id = "") {
    for (const char* folder : {"news", "eight"}) fs::remove_all(site.root() / folder);
    fs::remove(site.root() / "index.htm");
    auto r = site.request({{"result", "Ref"},
                           {"CategoryID", "17"},
                           {"CategoryID", "3"},
                           {"reType", "12345"},
                           {"ix", "3"}},
                          {}, session);
    host::ObjectContext objects = r->objects();
    host::DeploymentSettings settings;
    settings.jobs = jobs;
    settings.server_id = server_id;
    settings.shared_slice_articles = 3;
    objects.settings = &settings;
    engine::OrvoPronewssave page(objects);
    page.I_init();
    page.OnEndPage();
    Outcome out{{}, r->response.body(), r->response.flushes(), r->log.entries()};
    for (const auto& entry : fs::recursive_directory_iterator(site.root()))
      if (entry.is_regular_file() &&
          !entry.path().string().starts_with(site.page_folder().parent_path().string()))
        out.files[fs::relative(entry.path(), site.root()).string()] = read_file(entry.path());
    return out;
  }

  ListSite site;
  std::map<std::string, std::string> session = site.add_user("runner", "Admin", "");
};

TEST_F(ParallelRegenerationTest, SeveralThreadsWriteWhatOneWrites) {
  const Outcome one = regenerate(1);
  ASSERT_GT(one.files.size(), 80u);
  // The broken date folder and date show as error lines in the progress.
  EXPECT_NE(one.page.find("Routine : OrvoPronewssave.recreatereview"), std::string::npos);
  EXPECT_NE(one.page.find("Routine : OrvoPronewssave.crht"), std::string::npos);
  EXPECT_FALSE(one.log.empty());
  for (const int jobs : {4, 2}) {
    const Outcome several = regenerate(jobs);
    EXPECT_EQ(several.page, one.page) << jobs << " threads";
    EXPECT_EQ(several.flushes, one.flushes) << jobs << " threads";
    EXPECT_EQ(several.log, one.log) << jobs << " threads";
    ASSERT_EQ(several.files.size(), one.files.size()) << jobs << " threads";
    for (const auto& [name, text] : one.files) EXPECT_EQ(several.files.at(name), text) << name;
  }
}

// Another server of the database takes slices of the run: the page, its
// flushes, the log and the files are still those of a run on one server.
TEST_F(ParallelRegenerationTest, AHelperServerWritesWhatOneServerWrites) {
  const Outcome one = regenerate(1);
  host::DeploymentSettings helper_settings;
  helper_settings.jobs = 2;
  store::MemoryEventLog helper_log;
  {
    regen::SliceHelper helper(
        {site.db_file(), site.root(), "helper", helper_settings, &helper_log, &site.clock()});
    // The starter shares its run only with a server that is there.
    while (!store::work::other_servers_active(site.db(), "starter"))
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Until the helper has taken part (it asks for work every few moments).
    for (int run = 0; run < 40 && (run < 2 || helper.slices_written() == 0); ++run) {
      const int jobs = run % 2 ? 3 : 1;
      const Outcome shared = regenerate(jobs, "starter");
      EXPECT_EQ(shared.page, one.page) << jobs << " threads";
      EXPECT_EQ(shared.flushes, one.flushes) << jobs << " threads";
      EXPECT_EQ(shared.log, one.log) << jobs << " threads";
      ASSERT_EQ(shared.files.size(), one.files.size()) << jobs << " threads";
      for (const auto& [name, text] : one.files) EXPECT_EQ(shared.files.at(name), text) << name;
    }
    EXPECT_GT(helper.slices_written(), 0u);
  }
  EXPECT_TRUE(helper_log.entries().empty());
  // Nothing of the runs stays in the work table.
  EXPECT_EQ(site.db().query("SELECT count(*) FROM RegenSlice").field(0).integer(), 0);
  EXPECT_EQ(site.db().query("SELECT count(*) FROM RegenRun").field(0).integer(), 0);
  EXPECT_EQ(site.db().query("SELECT count(*) FROM RegenServer").field(0).integer(), 0);
}

// Two articles of one file name and title in different categories: each
// page links to its own article, not to the newer one.
TEST_F(ParallelRegenerationTest, EachPageNamesItsOwnArticle) {
  site.db().execute("DELETE FROM News");
  site.db().execute(
      "INSERT INTO News (NewsID, CategoryID, Title, FileName, DatePath, InputDate, Auditing) "
      "VALUES "
      "(501, '3,17', 'Same', '120000', '20050301', '2005-03-01 12:00:00', -1), "
      "(502, '3', 'Same', '120000', '20050301', '2005-03-01 12:00:00', -1)");
  regenerate(1);
  EXPECT_NE(
      read_file(site.root() / "news/sports/20050301/120000.htm").find("ClickCount.asp?NewsID=501'"),
      std::string::npos);
}

}  // namespace
}  // namespace orvo::testing
