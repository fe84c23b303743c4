// `orvopro import` on both engines: a WXR export file written for these
// tests (two categories, one nested; three tags; two authors; three posts,
// one a draft; a page; two comments, one not approved; an image attachment
// that the test's own loopback server holds) becomes categories, writers
// without a password, articles with their pages and keywords, and a review;
// a second import changes nothing; a malformed file is refused with its line;
// a plain feed, as a file and from an address, becomes articles.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>

#include "app/import_run.h"
#include "app/import_uploads.h"
#include "app/instance.h"
#include "store/database.h"
#include "support/serving_thread.h"
#include "support/site_fixture.h"
#include "support/test_database.h"

namespace orvo::app::import {
namespace {

namespace fs = std::filesystem;
using orvo::testing::read_file;
using orvo::testing::TempDir;
using orvo::testing::TestDatabase;
using orvo::testing::write_file;
using store::EngineKind;

const fs::path kFixtures = fs::path(ORVO_FIXTURES) / "import";

std::string text_of(const fs::path& file) {
  return read_file(file);
}

// Runs against a fresh instance on the engine given as the parameter, with a loopback HTTP server
// that holds the image and the feed. Tests call run or run_wxr, then look at the returned Summary,
// the database through db_, and the files of the site.
class ImportTest : public ::testing::TestWithParam<EngineKind> {
 protected:
  // A skip returns from here at once and the test body does not run, which is why the members
  // built below are optionals. The order matters: the instance before db_, the handlers and the
  // port before serving starts, and the port before the export file is written.
  void SetUp() override {
    if (GetParam() == EngineKind::kPostgres && orvo::testing::test_pg_server().empty())
      GTEST_SKIP() << "no ORVO_TEST_PG";
    place_.emplace(GetParam(), dir_.path() / "site" / "data" / "news.db");
    create_instance(dir_.path() / "site",
                    {.admin_password = "admin password", .database = place_->for_init()});
    db_.emplace(store::Database::open(InstancePaths(site()).db));
    // The counter tells the tests whether an import fetched the image, took it from a folder, or
    // left it alone the second time.
    images_.Get("/uploads/2026/05/harbour.png",
                [this](const httplib::Request&, httplib::Response& res) {
                  ++image_fetches_;
                  res.set_content(text_of(kFixtures / "uploads/2026/05/harbour.png"), "image/png");
                });
    images_.Get("/feed.xml", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(text_of(kFixtures / "feed.xml"), "application/rss+xml");
    });
    port_ = images_.bind_to_any_port("127.0.0.1");
    serving_.emplace(images_);
    // The fixture names its image by the server's address, known only now.
    std::string wxr = text_of(kFixtures / "site.wxr");
    for (size_t at; (at = wxr.find("@ORIGIN@")) != std::string::npos;) wxr.replace(at, 8, origin());
    write_file(dir_.path() / "site.wxr", wxr);
  }

  fs::path site() const { return dir_.path() / "site"; }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // Replaces the caller's fetch_allow with the loopback range, where this fixture's server
  // listens. progress_ is set only when import_site returns: if it throws, progress_ keeps its
  // earlier value, and state() depends on that.
  Summary run(ImportOptions options) {
    options.fetch_allow = {"127.0.0.0/8"};
    std::ostringstream lines;
    // false asks for plain lines, as for an output that is no terminal, so the tests can search
    // them as text.
    Progress progress(lines, false);
    Summary summary = import_site(site(), options, progress);
    progress_ = lines.str();
    return summary;
  }
  // With no uploads folder given the image has to come over HTTP from images_.
  Summary run_wxr(const fs::path& uploads = {}) {
    return run({.wxr = dir_.path() / "site.wxr", .uploads = uploads});
  }

  // Takes the first column of the first row, so it suits queries that give one number, such as
  // COUNT(*).
  long long count(const std::string& sql) { return db_->query(sql).field(0).integer(); }
  std::string text(const std::string& sql, const store::Params& params = {}) {
    return db_->query(sql, params).field(0).text();
  }
  // The article's page, from the site root.
  fs::path page_of(const std::string& title) {
    // News.CategoryID holds a chain such as "3,7", parent first, and the join needs the last part.
    // In SQLite the comma is at 2, so substr starts at 3 and gives 7; for a plain "3" instr gives
    // 0 and substr starts at 1, which keeps it whole. PostgreSQL takes field -1, the last one. The
    // two agree for chains of at most two categories, which is as deep as the fixture goes.
    store::Cursor row = db_->query(
        "SELECT n.CategoryID, n.DatePath, n.FileName, c.CategoryPath FROM News n JOIN Category c "
        "ON c.CategoryID = " +
            std::string(GetParam() == EngineKind::kPostgres ? "CAST(split_part(n.CategoryID, ',', "
                                                              "-1) AS BIGINT)"
                                                            : "CAST(substr(n.CategoryID, "
                                                              "instr(n.CategoryID, ',') + 1) AS "
                                                              "INTEGER)") +
            " WHERE n.Title = ?",
        {title});
    // ASSERT_ macros return without a value and cannot be used in a function that returns a path.
    // So the failure is recorded here, and the caller gets an empty path.
    EXPECT_FALSE(row.eof()) << title;
    if (row.eof()) return {};
    fs::path folder = InstancePaths(site()).site_root;
    const std::string chain = row.field("CategoryID").text();
    // A comma means a nested category, whose folder lies inside its parent's. An article in boats
    // is thus looked for under town/boats, then its date path and file name.
    if (chain.find(',') != std::string::npos)
      folder /= text("SELECT CategoryPath FROM Category WHERE CategoryID = ?",
                     {std::stoll(chain.substr(0, chain.find(',')))});
    return folder / row.field("CategoryPath").text() / row.field("DatePath").text() /
           (row.field("FileName").text() + ".htm");
  }

  // Every file of the site and every row count that an import touches.
  std::map<std::string, std::string> state() {
    // File contents and row counts share one map, so comparing two snapshots with == finds a
    // changed, added or missing file as well as a changed count. Files are keyed by their path
    // from the instance's root, tables by their name.
    std::map<std::string, std::string> files;
    // The event log and the SQLite files can change without a change to the site, so they are left
    // out; the row counts below stand in for the database.
    for (const auto& e : fs::recursive_directory_iterator(site()))
      if (e.is_regular_file() && e.path().filename() != "events.log" &&
          e.path().extension() != ".db-wal" && e.path().extension() != ".db-shm" &&
          e.path().extension() != ".db")
        files[fs::relative(e.path(), site()).string()] = read_file(e.path());
    for (const char* table : {"News", "Category", "UserManage", "Review"})
      files[table] = std::to_string(count(std::string("SELECT COUNT(*) FROM ") + table));
    // This table is counted only after a run has returned. Two snapshots can therefore be compared
    // only if both were taken before the first finished run or both after it.
    if (!progress_.empty())
      files["ImportedItems"] = std::to_string(count("SELECT COUNT(*) FROM ImportedItems"));
    return files;
  }

  // Members are destroyed from the bottom up, so db_ is closed before the database's place and the
  // folder go.
  TempDir dir_;
  std::optional<TestDatabase> place_;
  std::optional<store::Database> db_;
  httplib::Server images_;
  int port_ = 0;
  std::optional<orvo::testing::ServingThread> serving_;
  // Atomic because the server's handler raises it while the test's own thread reads it.
  std::atomic<int> image_fetches_ = 0;
  std::string progress_;
};

INSTANTIATE_TEST_SUITE_P(Engines, ImportTest,
                         ::testing::Values(EngineKind::kSqlite, EngineKind::kPostgres),
                         orvo::testing::EngineName());

// Follows one import from the summary through the database rows to the written pages, so a failure
// shows which stage went wrong.
TEST_P(ImportTest, AnExportFileBecomesCategoriesWritersArticlesAndReviews) {
  const Summary summary = run_wxr();
  // The pairs are taken and skipped. The three articles are two posts and the page, and the
  // skipped one is the draft; of the two comments one is taken and one is skipped as not approved.
  const std::map<std::string, std::array<long, 2>> expected = {{"article", {3, 1}},
                                                               {"attachment", {1, 0}},
                                                               {"category", {2, 0}},
                                                               {"review", {1, 1}},
                                                               {"user", {2, 0}}};
  for (const auto& [kind, counts] : expected) {
    EXPECT_EQ(summary.kinds.at(kind).taken, counts[0]) << kind;
    EXPECT_EQ(summary.kinds.at(kind).skipped, counts[1]) << kind;
  }
  const std::string skips = ::testing::PrintToString(summary.skips);
  EXPECT_NE(skips.find("Half-written thoughts): its status is draft"), std::string::npos) << skips;
  EXPECT_NE(skips.find("comment 22 of post post:10: it was not approved"), std::string::npos);
  EXPECT_NE(progress_.find("import: 9/9 page About the town"), std::string::npos) << progress_;

  // The nested category below its parent, in the folder of its name; pages in their own.
  EXPECT_EQ(text("SELECT CategoryParent FROM Category WHERE CategoryPath = 'boats'"),
            text("SELECT CategoryID FROM Category WHERE CategoryPath = 'town'"));
  // This category is made to hold the imported pages. It is not one of the export's own, so it is
  // missing from the count of two categories above.
  EXPECT_EQ(text("SELECT CategoryName FROM Category WHERE CategoryPath = 'pages'"), "Pages");

  // Writers without a password, who therefore cannot log in.
  for (const char* name : {"mara", "tobin"}) {
    EXPECT_EQ(text("SELECT UserPassword FROM UserManage WHERE UserName = ?", {name}), "") << name;
    // The sets are joined with a bar. Purview stays empty, whereas the account that init makes has
    // Admin there.
    EXPECT_EQ(text("SELECT SystemSet FROM UserManage WHERE UserName = ?", {name}), "news|draft");
    EXPECT_EQ(text("SELECT Purview FROM UserManage WHERE UserName = ?", {name}), "");
  }

  EXPECT_EQ(text("SELECT Keyword FROM News WHERE Title = 'The harbour at dawn'"), "tides|sails");
  // The article carries the writer's display name, while UserManage knows the same writer by the
  // login name tobin.
  EXPECT_EQ(text("SELECT Author FROM News WHERE Title = 'Market day'"), "Tobin Reef");
  EXPECT_EQ(count("SELECT COUNT(*) FROM News WHERE Title = 'Half-written thoughts'"), 0);
  const std::string body = text("SELECT Content FROM News WHERE Title = 'The harbour at dawn'");
  // The imported body is cleaned and rewritten: script elements are gone, and the image's address
  // on the old site is replaced by one below the site's own upload folder.
  EXPECT_EQ(body.find("<script"), std::string::npos) << body;
  EXPECT_EQ(body.find(origin()), std::string::npos) << "the image is fetched: " << body;
  EXPECT_NE(body.find("/UploadFiles/remote/"), std::string::npos) << body;
  EXPECT_EQ(image_fetches_, 1);

  for (const char* title : {"The harbour at dawn", "Market day", "About the town"}) {
    const fs::path page = page_of(title);
    ASSERT_TRUE(fs::is_regular_file(page)) << page;
    EXPECT_NE(read_file(page).find(title), std::string::npos) << page;
  }
  EXPECT_NE(read_file(page_of("The harbour at dawn")).find("Keywords: "), std::string::npos);
  EXPECT_EQ(text("SELECT ReviewName FROM Review"), "Ilse");
  EXPECT_EQ(count("SELECT COUNT(*) FROM Review WHERE Auditing <> 0"), 1);
  // The review page and the category index, written by the regeneration.
  const fs::path review_page = page_of("The harbour at dawn").parent_path() /
                               ("qx-" + page_of("The harbour at dawn").stem().string() + "-1.htm");
  ASSERT_TRUE(fs::is_regular_file(review_page)) << review_page;
  EXPECT_NE(read_file(review_page).find("Lovely morning light."), std::string::npos);
  EXPECT_NE(read_file(InstancePaths(site()).site_root / "town" / "Index.htm").find("Market day"),
            std::string::npos);
}

// Items already taken are recognised and counted as unchanged instead of taken, so repeating an
// import is harmless and a later export adds only what is new.
TEST_P(ImportTest, ASecondImportOfTheSameFileChangesNothing) {
  run_wxr();
  // Taken after the first run, so this snapshot and the later one both include the count of
  // ImportedItems.
  const auto before = state();
  const Summary again = run_wxr();
  EXPECT_EQ(again.total_taken(), 0);
  EXPECT_EQ(again.kinds.at("article").unchanged, 3);
  EXPECT_EQ(again.kinds.at("user").unchanged, 2);
  EXPECT_EQ(again.kinds.at("review").unchanged, 1);
  EXPECT_EQ(state(), before);
  // Still 1 from the first run: an image already taken is not fetched again.
  EXPECT_EQ(image_fetches_, 1);

  // A later export, with the held comment approved since, adds that review alone.
  std::string later = read_file(dir_.path() / "site.wxr");
  const std::string held = "<wp:comment_approved><![CDATA[0]]>";
  // Approves the one held comment by changing its 0 to 1. If the fixture no longer had this exact
  // text, find would give npos and replace would throw.
  later.replace(later.find(held), held.size(), "<wp:comment_approved><![CDATA[1]]>");
  write_file(dir_.path() / "site.wxr", later);
  const Summary last = run_wxr();
  // The post that the comment belongs to was taken before and is not taken again, yet its comments
  // are still looked through. Only the new review counts, and the number of articles stays at
  // three.
  EXPECT_EQ(last.total_taken(), 1);
  EXPECT_EQ(last.kinds.at("review").taken, 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Review"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM News"), 3);
}

// The program itself: plain progress lines on a stderr that is no terminal,
// the summary on stdout, and exit status 1 with the file and line of a
// malformed file.
TEST_P(ImportTest, TheCommandPrintsProgressAndSummaryAndFailsOnAMalformedFile) {
  // Runs the built program through the shell and returns its exit status, stdout and stderr. Both
  // outputs go to files, so stderr is no terminal here. The paths are put in single quotes and
  // must not contain one themselves; args is passed on as it is, so the caller quotes within it.
  const auto run_program = [&](const std::string& args) {
    const fs::path out = dir_.path() / "out.txt", err = dir_.path() / "err.txt";
    const std::string command = std::string("'") + ORVOPRO_PROGRAM + "' import '" +
                                site().string() + "' " + args + " >'" + out.string() + "' 2>'" +
                                err.string() + "'";
    // system returns a wait status, from which WEXITSTATUS takes the exit code.
    const int status = std::system(command.c_str());
    return std::tuple{WEXITSTATUS(status), read_file(out), read_file(err)};
  };
  const auto [ok, out, err] =
      run_program("--wxr '" + (dir_.path() / "site.wxr").string() + "' --fetch-allow 127.0.0.0/8");
  EXPECT_EQ(ok, 0) << err;
  EXPECT_NE(out.find("  article: 3 taken, 0 already imported, 1 skipped"), std::string::npos)
      << out;
  EXPECT_NE(out.find("Half-written thoughts): its status is draft"), std::string::npos) << out;
  EXPECT_NE(err.find("import: 1/9 category Town Life\n"), std::string::npos) << err;
  // The bar is redrawn with a carriage return, so finding none shows that plain lines were
  // printed.
  EXPECT_EQ(err.find('\r'), std::string::npos) << "no bar off a terminal";

  const auto [bad, bad_out, bad_err] =
      run_program("--wxr '" + (kFixtures / "broken.wxr").string() + "'");
  EXPECT_EQ(bad, 1);
  EXPECT_NE(bad_err.find("broken.wxr: line 8: not well-formed XML"), std::string::npos) << bad_err;
}

// With a folder given, the file is copied from it and the server is not asked. The path below the
// uploads folder is kept: 2026/05/harbour.png ends up under UploadFiles/remote/import.
TEST_P(ImportTest, AttachmentsComeFromTheUploadsFolderWhenOneIsGiven) {
  const Summary summary = run_wxr(kFixtures / "uploads");
  EXPECT_EQ(summary.kinds.at("attachment").taken, 1);
  EXPECT_EQ(image_fetches_, 0);
  const std::string body = text("SELECT Content FROM News WHERE Title = 'The harbour at dawn'");
  EXPECT_NE(body.find("src=\"/UploadFiles/remote/import/2026/05/harbour.png\""), std::string::npos)
      << body;
  EXPECT_EQ(
      read_file(InstancePaths(site()).site_root / "UploadFiles/remote/import/2026/05/harbour.png"),
      read_file(kFixtures / "uploads/2026/05/harbour.png"));
}

TEST_P(ImportTest, AMalformedFileIsRefusedWithItsLineAndChangesNothing) {
  // No run has returned yet, and the one below throws before progress_ is set. Both snapshots thus
  // leave ImportedItems out and can be compared.
  const auto before = state();
  try {
    // The error must come before anything is written, or the comparison at the end would find a
    // new file or row.
    run({.wxr = kFixtures / "broken.wxr"});
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("broken.wxr: line 8: not well-formed XML"),
              std::string::npos)
        << e.what();
  }
  EXPECT_EQ(state(), before);
}

TEST_P(ImportTest, AFeedsItemsBecomeArticlesOfTheNamedCategory) {
  // The same feed is read first from a file and then from the fixture's server. The second pass
  // meets the category that the first one made and must use it again instead of adding another.
  for (const std::string& feed : {(kFixtures / "feed.xml").string(), origin() + "/feed.xml"}) {
    const Summary summary = run({.feed = feed, .feed_category = "Lighthouse Log"});
    // The sum counts both items of the feed whether they were taken or found unchanged, so it
    // holds for either pass.
    EXPECT_EQ(summary.kinds.at("article").taken + summary.kinds.at("article").unchanged, 2) << feed;
  }
  // The file and the address are two sources of the same feed: its items named alike are
  // two sources' items, each taken once.
  EXPECT_EQ(count("SELECT COUNT(*) FROM Category WHERE CategoryName = 'Lighthouse Log'"), 1);
  // The folder name is derived from the category's name: lower case, with a hyphen for the space.
  EXPECT_EQ(text("SELECT CategoryPath FROM Category WHERE CategoryName = 'Lighthouse Log'"),
            "lighthouse-log");
  EXPECT_EQ(text("SELECT Keyword FROM News WHERE Title = 'Fog again'"), "weather");
  EXPECT_EQ(text("SELECT InputDate FROM News WHERE Title = 'New lens'"), "2026-05-05 09:30:00");
  EXPECT_NE(text("SELECT Content FROM News WHERE Title = 'Fog again'").find("The horn sounded"),
            std::string::npos);
  EXPECT_TRUE(fs::is_regular_file(page_of("New lens")));
}

// A folder name that is no plain name would reach out of the site's folders.
TEST_P(ImportTest, ACategoryWhoseFolderNameIsNotPlainIsSkippedWithItsPosts) {
  // The three places are filled in order with the folder name, the parent's folder name and the
  // category's name.
  const std::string category =
      "<wp:category><wp:category_nicename>%s</wp:category_nicename><wp:category_parent>%s"
      "</wp:category_parent><wp:cat_name>%s</wp:cat_name></wp:category>";
  const auto one = [&](const std::string& slug, const std::string& parent) {
    std::string c = category;
    // Each step replaces the first %s still left, which works because none of the values contains
    // %s itself. The slug is used twice, as folder name and as category name.
    for (const std::string& v : {slug, parent, slug}) c.replace(c.find("%s"), 2, v);
    return c;
  };
  write_file(dir_.path() / "odd.wxr",
             "<rss xmlns:wp=\"http://wordpress.org/export/1.2/\" "
             "xmlns:content=\"http://purl.org/rss/1.0/modules/content/\"><channel>"
             "<wp:wxr_version>1.2</wp:wxr_version><wp:base_site_url>http://odd.example"
             "</wp:base_site_url>" +
                 one("..", "") + one("a/b", "") + one("orphan", "gone") +
                 "<item><title>Lost</title><wp:post_id>5</wp:post_id><wp:status>publish"
                 "</wp:status><wp:post_type>post</wp:post_type><content:encoded>Text"
                 "</content:encoded><category domain=\"category\" nicename=\"a/b\">a/b"
                 "</category></item></channel></rss>");
  // Two categories fail on their folder name and the third because its parent is not there. The
  // post names only a/b, so with that category skipped it has nowhere to go and is skipped too.
  const Summary summary = run({.wxr = dir_.path() / "odd.wxr"});
  EXPECT_EQ(summary.kinds.at("category").taken, 0);
  EXPECT_EQ(summary.kinds.at("category").skipped, 3);
  const std::string skips = ::testing::PrintToString(summary.skips);
  for (const char* why : {"category ..: refused by the category form: CategoryPath",
                          "category a/b: refused by the category form: CategoryPath",
                          "category orphan: its parent gone is not there",
                          "post post:5 (Lost): none of its categories was taken"})
    EXPECT_NE(skips.find(why), std::string::npos) << why << " in " << skips;
  // No substitute category is made for the post either.
  EXPECT_EQ(count("SELECT COUNT(*) FROM Category"), 0);
  EXPECT_FALSE(fs::exists(dir_.path() / "a"));
}

// The bar is 30 characters wide and its filled part is rounded down: 1 of 4 gives 7.5, drawn as 7,
// and 2 of 4 gives 15. The first output is the bar of step one, so start prints nothing by itself.
TEST(ImportProgress, ATerminalGetsOneBarRedrawnInPlace) {
  std::ostringstream out;
  Progress bar(out, true);
  bar.start(4);
  bar.step("post One");
  bar.step("post Two");
  bar.finish();
  // The spaces after the title are padding, so that a shorter title covers the rest of a longer
  // one drawn before it on the same line.
  EXPECT_TRUE(out.str().starts_with("\r[#######                       ] 1/4 post One     "));
  EXPECT_NE(out.str().find("\r[###############               ] 2/4 post Two"), std::string::npos);
  // The redraws stay on one line, and finish ends it so that later output starts on a new one.
  EXPECT_EQ(out.str().back(), '\n');
}

// The part of the address after uploads/ is looked up in the given folder, whatever comes before
// it: /wp/uploads/a/ok.png gives a/ok.png. A refusal leaves the returned address empty and puts
// the reason into why.
TEST(ImportUploads, APathOutsideTheFolderOrNotPlainIsRefused) {
  TempDir dir;
  write_file(dir.path() / "uploads/a/ok.png", "PNG");
  // This file really exists next to the uploads folder, so the link and the ../ address below are
  // refused for leading outside and not because nothing is there.
  write_file(dir.path() / "secret.png", "SECRET");
  fs::create_symlink(dir.path() / "secret.png", dir.path() / "uploads/a/link.png");
  const fs::path site = dir.path() / "public";
  struct Case {
    const char* url;
    bool copied;
  };
  for (const Case& c : {Case{"http://old.example/wp/uploads/a/ok.png", true},
                        Case{"http://old.example/uploads/a/link.png", false},
                        Case{"http://old.example/uploads/../secret.png", false},
                        Case{"http://old.example/uploads/a/missing.png", false}}) {
    const CopiedUpload got = copy_upload(dir.path() / "uploads", c.url, site, "UploadFiles");
    EXPECT_EQ(!got.address.empty(), c.copied) << c.url << ": " << got.why;
  }
  EXPECT_EQ(read_file(site / "UploadFiles/import/a/ok.png"), "PNG");
  // exists follows links, and the target is present, so this would also notice if the link itself
  // had been copied.
  EXPECT_FALSE(fs::exists(site / "UploadFiles/import/a/link.png"));
}

}  // namespace
}  // namespace orvo::app::import
