// Page writers at a desk that no request stands behind: what they write is
// what a request's desk writes, and their failures and refusals reach the
// desk's own output and log.
#include "publish/desk.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "pages/article_pages.h"
#include "pages/index_pages.h"
#include "pages/page_fixture.h"
#include "publish/failures.h"
#include "regen/run_snapshot.h"
#include "regen/worker_host.h"
#include "store/db_error.h"
#include "store/event_log.h"

namespace orvo::publish {
namespace {

namespace fs = std::filesystem;
using orvo::testing::PageSite;
using orvo::testing::read_file;

// A desk as a background writer makes one: the site's folders and address, no request.
struct BareDesk {
  explicit BareDesk(PageSite& site) : db(store::Database::open(site.db_file())) {
    DeskSetup setup;
    setup.site = {"news.example", "http://news.example/", site.root()};
    setup.language_file = site.root() / "admin" / "language" / "en";
    setup.clock = &site.clock();
    setup.services.event_log = &log;
    desk.emplace(std::move(setup), &db, output);
  }
  store::Lease db;
  GatheredOutput output;
  store::MemoryEventLog log;
  std::optional<Desk> desk;
};

TEST(Desk, AnArticlePageNeedsNoRequestAndIsTheOneARequestWrites) {
  PageSite site;
  const long id =
      site.add_news("Derby day", "derby", "2005-03-01 09:30:05", "3,17", true, "093005");
  pages::Article article = PageSite::article(
      "Derby match", "<h1>[qx:title]</h1>[qx:content]|[qx:navigation]|[qx:keyword]|[qx:click]");
  article.news_id = std::to_string(id);
  const fs::path page = site.root() / "news" / "sports" / "20050301" / "093005.htm";

  auto request = site.page();
  pages::pagination(request.desk(), article, "htm", false);
  ASSERT_EQ(request.errors(), "");
  const std::string from_request = read_file(page);
  fs::remove(page);

  BareDesk bare(site);
  pages::pagination(*bare.desk, article, "htm", false);
  EXPECT_EQ(bare.output.text(), "");
  EXPECT_EQ(read_file(page), from_request);
}

TEST(Desk, FailuresAndRefusalsReachTheDesksOwnOutputAndLog) {
  PageSite site;
  BareDesk bare(site);
  EXPECT_FALSE(guarded(*bare.desk, "crht", [] {
    throw Failure(failure_number::kTypeMismatch, "Type mismatch: <date>", {});
  }));
  EXPECT_NE(bare.output.text().find("Type mismatch: &lt;date&gt;"), std::string::npos)
      << bare.output.text();
  EXPECT_NE(bare.output.text().find("Routine : OrvoPronewssave.crht"), std::string::npos);
  ASSERT_EQ(bare.log.entries().size(), 1u);
  EXPECT_NE(bare.log.entries()[0].find("Type mismatch: <date>"), std::string::npos);

  // The site index's folder is missing: the writer refuses, and the work ends.
  site.db().execute("INSERT INTO IndexManage (IndexPath, IndexTemplet, AtUp) VALUES (?, 'x', -1)",
                    {(site.root() / "missing" / "index.htm").string()});
  EXPECT_THROW(pages::upindex(*bare.desk), EndOfRequest);
  EXPECT_NE(bare.output.text().find(bare.desk->text("NewsSave_Ref_REUpIndex")), std::string::npos);
}

// What a run reads to tell whether it did all it was asked.
TEST(Desk, TheOutputCountsFailuresAndPagesNotWrittenAndALostConnectionGoesOn) {
  PageSite site;
  BareDesk bare(site);
  Desk& desk = *bare.desk;
  {
    const PageCheck check(desk);
    EXPECT_TRUE(check.built());
  }
  {
    const PageCheck check(desk);
    guarded(desk, "crtemplet", [] { throw Failure(failure_number::kInvalidArgument, "no"); });
    EXPECT_FALSE(check.built());
  }
  // A lost connection is no failure of one page: it ends the work, and the
  // page it cut short counts as not written.
  EXPECT_THROW(
      {
        const PageCheck check(desk);
        guarded(desk, "crtemplet", [] { throw store::ConnectionLost("gone"); });
      },
      store::ConnectionLost);
  EXPECT_EQ(bare.output.counts().failures, 1);
  EXPECT_EQ(bare.output.counts().pages_not_written, 2);

  // A worker's counts reach the run's output with its lines, also from another server.
  regen::Recording worker;
  worker.count_failure();
  worker.count_page_not_written();
  regen::Recording::unpacked(worker.packed()).replay(bare.output, nullptr);
  EXPECT_EQ(bare.output.counts().failures, 2);
  EXPECT_EQ(bare.output.counts().pages_not_written, 3);
}

TEST(Desk, TheSearchLinkNamesTheSitesHostUnlessTheSettingsNameAnother) {
  PageSite site;
  BareDesk bare(site);
  EXPECT_EQ(bare.desk->keyword_search_url(), "http://news.example/search.asp?keyword=");
  host::DeploymentSettings settings;
  settings.keyword_search_url = "https://search.example/?q=";
  DeskSetup setup = bare.desk->setup();
  setup.services.settings = &settings;
  Desk other(std::move(setup), &bare.db, bare.output);
  EXPECT_EQ(other.keyword_search_url(), "https://search.example/?q=");
}

// A helper server writes a run's pages with the starter's address and texts,
// on its own folders; the language file's name comes from another server.
TEST(RunSnapshot, AHelperTakesTheRunsAddressAndOnlyAPlainLanguageFileName) {
  PageSite site;
  BareDesk bare(site);
  const regen::RunSnapshot snapshot = regen::parse_snapshot(regen::snapshot_of(*bare.desk, "15"));
  EXPECT_EQ(snapshot.types, "15");
  DeskSetup helper;
  regen::apply_snapshot(snapshot, "/srv/other", helper);
  EXPECT_EQ(helper.site.root_url, "http://news.example/");
  EXPECT_EQ(helper.site.server_name, "news.example");
  EXPECT_EQ(helper.site.root_folder, "/srv/other");
  EXPECT_EQ(helper.language_file, fs::path("/srv/other/admin/language/en"));

  for (const char* name : {"../../etc/passwd", "..", "a/b", ""}) {
    regen::RunSnapshot forged = snapshot;
    forged.language_file = name;
    DeskSetup setup;
    regen::apply_snapshot(forged, "/srv/other", setup);
    EXPECT_TRUE(setup.language_file.empty()) << name;
  }
  EXPECT_THROW(regen::parse_snapshot("not a snapshot"), Failure);
}

}  // namespace
}  // namespace orvo::publish
