// `orvopro check` on a real demo instance, on both engines: a clean site is
// clean; faults made by hand are each named by their line, a repair mends
// them, a second check is clean, and files the engine does not write stay.
#include "app/check_site.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "app/demo_fixture.h"
#include "store/database.h"
#include "store/search_index.h"
#include "store/work.h"
#include "support/site_fixture.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;

// The tests expect status 0 for a clean site, 1 when problems were found and 2 when the check
// could not run or refused to. The default -1 is none of these.
struct CheckResult {
  int status = -1;
  std::string out, err;
};

// Calls the check in this process with string streams, so a test can examine its status, report
// and error text separately.
CheckResult run_check(const fs::path& dir, bool repair) {
  std::ostringstream out, err;
  const int status = app::check_site(dir, {.repair = repair}, out, err);
  return {status, out.str(), err.str()};
}

class CheckSite : public ::testing::TestWithParam<store::EngineKind> {
 public:
  // The skip returns before the instance is built, so a machine without a PostgreSQL test server
  // does no work for that engine.
  void SetUp() override {
    if (GetParam() == store::EngineKind::kPostgres && test_pg_server().empty())
      GTEST_SKIP() << "no ORVO_TEST_PG";
    demo_.emplace(app::InitOptions{}.address, GetParam());
    // The index as a search leaves it: nothing noted, every row written.
    store::Lease db = store::Database::open(demo_->db_file());
    store::sync_search_index(*db);
  }
  fs::path site() const { return demo_->root() / "public"; }
  // Opens the database for one statement and lets it go at the end, so no lease is held here when
  // a check starts.
  void sql(const std::string& statement) {
    store::Lease db = store::Database::open(demo_->db_file());
    db->execute(statement);
  }

  // Optional because it is built in SetUp, after the test for a server, and stays empty when the
  // test is skipped.
  std::optional<DemoInstance> demo_;
};

TEST_P(CheckSite, ADemoSiteIsClean) {
  const CheckResult r = run_check(demo_->root(), false);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("check: 0 problem(s) in 12 article(s)"), std::string::npos) << r.out;
}

// One kind of damage: how to make it, and the exact report line that must result. The name is used
// in failure messages alone.
struct Fault {
  const char* name;
  std::function<void(CheckSite&)> make;
  const char* line;  // the line the check prints for it
};

// The write time is set three hours back so that the file looks abandoned and not like one a
// writer is still filling.
fs::path old_temp_file(const fs::path& file) {
  write_file(file, "half a page");
  fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(3));
  return file;
}

// Makes all the faults at once, expects one check to name each of them, repairs, and expects the
// next check to be clean. Working on one damaged site also shows that one fault does not hide
// another.
TEST_P(CheckSite, FindsEachFaultAndRepairsIt) {
  const fs::path site = this->site();
  // Football on two sub-pages of two articles each, as a repair numbers them.
  sql("UPDATE Category SET PageSize = 2 WHERE CategoryID = 3");
  // Four Football articles at two per page need two sub-pages. The repair has to renumber the
  // articles and write football_2.htm, which the overfilled sub-page fault then builds on.
  const CheckResult two_pages = run_check(demo_->root(), true);
  ASSERT_EQ(two_pages.status, 0) << two_pages.out << two_pages.err;
  ASSERT_TRUE(fs::exists(site / "sports/football/football_2.htm"));
  // The order matters for one pair: setting PageNo to 1 puts all four articles on the first
  // sub-page, and this leaves football_2.htm with no articles. The entry after it therefore
  // changes nothing itself and just expects the orphan-sub-page line.
  const std::vector<Fault> faults = {
      {"a page deleted", [&](CheckSite&) { fs::remove(site / "news/20261201/091500.htm"); },
       "missing-page NewsID=1 public/news/20261201/091500.htm"},
      {"a review page deleted",
       [&](CheckSite&) { fs::remove(site / "sports/football/20261204/qx-215500-1.htm"); },
       "missing-review-page NewsID=9 public/sports/football/20261204/qx-215500-1.htm"},
      {"a sub-page deleted", [&](CheckSite&) { fs::remove(site / "sports/sports_1.htm"); },
       "missing-category-page CategoryID=2 public/sports/sports_1.htm"},
      {"an orphan page",
       [&](CheckSite&) {
         // A copy of a real page has genuine engine content, so what makes it an orphan is its
         // name, which belongs to no article.
         fs::copy_file(site / "news/20261203/184010.htm", site / "news/20261203/999999.htm");
       },
       "orphan-page CategoryID=1 public/news/20261203/999999.htm"},
      {"a page beyond the article's last",
       [&](CheckSite&) {
         fs::copy_file(site / "news/20261203/184010.htm", site / "news/20261203/184010-2.htm");
       },
       "orphan-page CategoryID=1 public/news/20261203/184010-2.htm"},
      {"a left temporary file",
       [&](CheckSite&) { old_temp_file(site / "news/20261205/.070530.htm.tmp5"); },
       "temp-file left public/news/20261205/.070530.htm.tmp5"},
      {"a sub-page overfilled",
       [](CheckSite& t) { t.sql("UPDATE News SET PageNo = 1 WHERE CategoryID = '2,3'"); },
       "overfull-sub-page CategoryID=3 PageNo=1 articles=4 PageSize=2"},
      {"a sub-page beyond the last number", [](CheckSite&) {},
       "orphan-sub-page CategoryID=3 public/sports/football/football_2.htm"},
      {"reviews on a second review page",
       [](CheckSite& t) {
         // One review on each of two review pages. The rows go straight into the table, so no page
         // is written for them and the second one, qx-103000-2.htm, is reported missing.
         for (const char* page : {"1", "2"})
           t.sql(std::string("INSERT INTO Review (NewsID, PageNo, ReviewName, IP, InputDate, "
                             "ReviewContent, Auditing) VALUES ('6', ") +
                 page + ", 'reader', '127.0.0.1', '2026-12-20 10:00:00', 'well put', -1)");
       },
       "missing-review-page NewsID=6 public/sports/20261202/qx-103000-2.htm"},
      {"a search row removed",
       [](CheckSite& t) { t.sql("DELETE FROM NewsSearch WHERE rowid = 3"); },
       "search-row-missing NewsID=3"},
      {"a search row added",
       [](CheckSite& t) {
         t.sql("INSERT INTO NewsSearch (rowid, Title, Keyword, Body) VALUES (777, 'x', 'y', 'z')");
       },
       "search-row-extra NewsID=777"},
      {"a search row changed",
       [](CheckSite& t) { t.sql("UPDATE NewsSearch SET Title = 'changed' WHERE rowid = 4"); },
       "search-row-stale NewsID=4"},
  };
  for (const Fault& f : faults) f.make(*this);
  // Files that are not the engine's pages, which no repair may take.
  write_file(site / "other" / "555555.htm", "an operator's page");
  // This one lies in a folder the engine does write, so being in such a folder must not be enough
  // for a file to be removed.
  write_file(site / "news/20261205/notes.txt", "an operator's note");
  const fs::path outside = demo_->root() / "outside.htm";
  write_file(outside, "outside the site");
  // The link is named like an article page but leads out of the site. It must be neither reported
  // nor removed, and its target must stay as it is.
  fs::create_symlink(outside, site / "news/20261203/888888.htm");
  const fs::path outside_folder = demo_->root() / "elsewhere";
  write_file(outside_folder / "000000.htm", "a page of another folder");
  // The linked folder is named like a date folder and holds a file named like a page. If the check
  // followed the link, 000000.htm would be reported as an orphan.
  fs::create_directory_symlink(outside_folder, site / "news/20261130");
  old_temp_file(site / "other" / ".555555.htm.tmp6");

  const CheckResult found = run_check(demo_->root(), false);
  EXPECT_EQ(found.status, 1);
  // The newline is part of the search, so the report line must end there: "NewsID=3" is not
  // satisfied by a line about NewsID=30.
  for (const Fault& f : faults)
    EXPECT_NE(found.out.find(std::string(f.line) + "\n"), std::string::npos)
        << f.name << " not found in:\n"
        << found.out;
  EXPECT_EQ(found.out.find("888888"), std::string::npos) << found.out;
  EXPECT_EQ(found.out.find("000000"), std::string::npos) << found.out;

  // The status is not compared here, since one temporary file is deliberately beyond what the
  // repair will remove.
  const CheckResult repaired = run_check(demo_->root(), true);
  // The temporary file outside the engine's folders is named but left.
  EXPECT_NE(repaired.err.find("other/.555555.htm.tmp6: not in a folder the engine writes"),
            std::string::npos)
      << repaired.err;
  // The test removes this file itself, because the repair leaves it in place and the next check is
  // expected to find nothing.
  fs::remove(site / "other" / ".555555.htm.tmp6");
  const CheckResult again = run_check(demo_->root(), false);
  EXPECT_EQ(again.status, 0) << again.out << again.err;

  // A clean second check could also come from a report that misses things, so the files are looked
  // at directly: deleted pages are back, orphans are gone, and the operator's files and links
  // remain.
  EXPECT_TRUE(fs::exists(site / "news/20261201/091500.htm"));
  EXPECT_TRUE(fs::exists(site / "sports/sports_1.htm"));
  EXPECT_TRUE(fs::exists(site / "sports/football/football_2.htm"));
  EXPECT_TRUE(fs::exists(site / "sports/20261202/qx-103000-2.htm"));
  EXPECT_FALSE(fs::exists(site / "news/20261203/999999.htm"));
  EXPECT_FALSE(fs::exists(site / "news/20261205/.070530.htm.tmp5"));
  EXPECT_TRUE(fs::exists(site / "other" / "555555.htm"));
  EXPECT_TRUE(fs::exists(site / "news/20261205/notes.txt"));
  EXPECT_TRUE(fs::is_symlink(site / "news/20261203/888888.htm"));
  EXPECT_EQ(read_file(outside), "outside the site");
  EXPECT_TRUE(fs::exists(outside_folder / "000000.htm"));
}

// The orphan page is there to give the repair something to do; finding it still in place
// afterwards shows that the refusal came before any removal.
TEST_P(CheckSite, RefusesToRepairWhileARunIsUnderWay) {
  fs::copy_file(site() / "news/20261203/184010.htm", site() / "news/20261203/999999.htm");
  {
    // The inner block ends the lease before the check opens the database, while the open run stays
    // recorded there.
    store::Lease db = store::Database::open(demo_->db_file());
    store::work::open_run(*db, "run-1", "another server", "{}");
  }
  const CheckResult r = run_check(demo_->root(), true);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("a regeneration run is under way"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(site() / "news/20261203/999999.htm"));
}

// A missing instance has to give status 2 with a message, so that it cannot be taken for a clean
// site or for a site with problems.
TEST_P(CheckSite, ACheckThatCannotRunSaysSo) {
  const CheckResult r = run_check(demo_->root() / "no such instance", false);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("orvopro check: no instance in "), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Engines, CheckSite,
                         ::testing::Values(store::EngineKind::kSqlite,
                                           store::EngineKind::kPostgres),
                         EngineName());

}  // namespace
}  // namespace orvo::testing
