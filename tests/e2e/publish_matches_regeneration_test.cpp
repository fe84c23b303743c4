// The pages a real `orvopro serve` leaves once its publisher has drained the
// queue are those a full regeneration of the same database writes, byte for
// byte but for the moments of writing (e2e/site_snapshot.h): after hundreds
// of random changes made through the console's and the public scripts'
// requests (each change enqueues the pages that show it), and after a server
// was killed with a full queue and started again.
//
// ORVO_PUBLISH_SEED and ORVO_PUBLISH_CHANGES set the seed and the number of
// changes of the random run, to repeat or shorten a failing one; with
// ORVO_PUBLISH_ENQUEUE_ALL=1 every page of the site is queued after the
// changes, which tells the pages the changes did not queue (the run then
// passes) from pages that no queued key writes as the regeneration does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <thread>

#include "e2e/publish_site.h"
#include "e2e/random_changes.h"
#include "e2e/site_snapshot.h"
#include "store/publish_queue.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

constexpr unsigned kSeed = 20250117;
constexpr int kChanges = 500;
constexpr seconds kDrainBound{60};

unsigned long environment_number(const char* name, unsigned long fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::strtoul(value, nullptr, 10) : fallback;
}

std::string lines(const std::vector<std::string>& all) {
  std::string out;
  for (const std::string& line : all) out += "  " + line + "\n";
  return out;
}

class PublishMatchesRegeneration : public ::testing::Test {
 protected:
  void SetUp() override {
    if (suite_engine() == store::EngineKind::kPostgres && test_pg_server().empty())
      GTEST_SKIP() << "no ORVO_TEST_PG";
  }

  // Waits for `server`'s publisher to drain the queue and stops the server;
  // then writes the site anew with a full regeneration on another server and
  // compares. `advice` and `changes` go into the report of any difference.
  void expect_regeneration_writes_the_same(PublishSite& site, std::unique_ptr<ServerProcess> server,
                                           const std::vector<std::string>& changes,
                                           const std::string& advice = "") {
    const std::string drained = site.drained(kDrainBound);
    EXPECT_EQ(drained, "") << "changes made:\n" << lines(changes);
    // A stopped server has written the sitemap its requests marked, and writes no more.
    EXPECT_EQ(server->stop(seconds(20)), 0);
    const SiteSnapshot published = snapshot_site(site.paths().site_root);
    const std::map<long long, long long> numbers = site.page_numbers();
    const std::string publisher_log = site.publisher_log();

    remove_generated_files(site.paths().site_root);
    const auto regenerating = site.serve("regenerating");
    SiteClient client(regenerating->port());
    client.log_in();
    ASSERT_EQ(site.regenerate(client), "");
    ASSERT_EQ(site.drained(kDrainBound), "");
    EXPECT_EQ(regenerating->stop(seconds(20)), 0);
    const SiteSnapshot regenerated = snapshot_site(site.paths().site_root);

    const std::vector<SiteDifference> differences = compare_sites(regenerated, published);
    if (differences.empty()) return;
    const std::string moved = renumbered(numbers, site.page_numbers());
    const std::string beyond = site.sub_pages_beyond_the_last(differences);
    ADD_FAILURE() << describe_differences(differences, regenerated, published, site.topic_folders())
                  << (moved.empty() ? ""
                                    : "The regeneration numbered sub-pages anew: " + moved + "\n")
                  << (beyond.empty() ? ""
                                     : "Sub-pages beyond their category's last, which a delete or "
                                       "move emptied and no page key writes or removes:\n" +
                                           beyond)
                  << (publisher_log.empty() ? "The publisher logged nothing.\n"
                                            : "The publisher logged:\n" + publisher_log)
                  << advice << "Changes made (" << changes.size() << "):\n"
                  << lines(changes);
  }
};

TEST_F(PublishMatchesRegeneration, RandomChangesLeaveThePagesAFullRegenerationWrites) {
  const unsigned seed = static_cast<unsigned>(environment_number("ORVO_PUBLISH_SEED", kSeed));
  const int n = static_cast<int>(environment_number("ORVO_PUBLISH_CHANGES", kChanges));
  std::cout << "[ seed     ] ORVO_PUBLISH_SEED=" << seed << " ORVO_PUBLISH_CHANGES=" << n
            << std::endl;
  RecordProperty("seed", std::to_string(seed));
  PublishSite site(2000);
  auto server = site.serve("publishing");
  SiteClient client(server->port());
  client.log_in();
  ASSERT_EQ(site.regenerate(client), "");
  ASSERT_EQ(site.drained(kDrainBound), "");

  RandomChanges changes(client, site.db(), seed);
  changes.make(n);
  const bool every_page = environment_number("ORVO_PUBLISH_ENQUEUE_ALL", 0) != 0;
  if (every_page) site.db().transaction([&] { site.enqueue_every_page(); });
  EXPECT_EQ(changes.problems(), std::vector<std::string>{}) << "seed " << seed;
  expect_regeneration_writes_the_same(
      site, std::move(server), changes.log(),
      every_page ? "Every page was queued after the changes: what differs is no page they left "
                   "off the queue.\n"
                 : "Run with ORVO_PUBLISH_SEED=" + std::to_string(seed) +
                       " ORVO_PUBLISH_ENQUEUE_ALL=1 to queue every page after the changes: what "
                       "differs then is no page the changes left off the queue.\n");
}

TEST_F(PublishMatchesRegeneration, AServerKilledWithAFullQueueLeavesNoPageBehindAfterARestart) {
  PublishSite site(300);
  auto server = site.serve("killed");
  SiteClient client(server->port());
  client.log_in();
  ASSERT_EQ(site.regenerate(client), "");
  ASSERT_EQ(site.drained(kDrainBound), "");

  // A change that every page shows, stored with every page's key as a
  // change enqueues its pages: until they are written, every page is stale,
  // so a page lost to the kill stays stale.
  store::Database& db = site.db();
  long long keys = 0;
  db.transaction([&] {
    db.execute("UPDATE News SET Title = Title || ' (retitled)'");
    db.execute("UPDATE Category SET CategoryName = CategoryName || ' (renamed)'");
    keys = site.enqueue_every_page();
  });
  // Killed once its publisher is at work, with most of the queue still there.
  for (int i = 0; i < 500 && store::publish_queue::stats(db).length == keys; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  server->kill();
  const std::int64_t left = store::publish_queue::stats(db).length;
  EXPECT_GT(left, keys / 2) << "of " << keys << " entries; the kill came too late to matter";
  expect_regeneration_writes_the_same(
      site, site.serve("restarted"),
      {"every title and category name changed by SQL, " + std::to_string(keys) + " pages queued, " +
       std::to_string(left) + " left at the kill"});
}

TEST_F(PublishMatchesRegeneration, TwoRegenerationsOfOneDatabaseDifferOnlyInWhatIsMasked) {
  PublishSite site(200);
  const auto regenerated = [&](const std::string& name) {
    auto server = site.serve(name);
    SiteClient client(server->port());
    client.log_in();
    EXPECT_EQ(site.regenerate(client), "");
    EXPECT_EQ(site.drained(kDrainBound), "");
    EXPECT_EQ(server->stop(seconds(20)), 0);
    std::map<std::string, std::string> raw;
    for (const auto& entry : fs::recursive_directory_iterator(site.paths().site_root))
      if (entry.is_regular_file())
        raw[fs::relative(entry.path(), site.paths().site_root).generic_string()] =
            read_file(entry.path());
    return raw;
  };
  const auto first = regenerated("first");
  // The second writes its pages in another second than the first.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  const auto second = regenerated("second");
  ASSERT_EQ(first.size(), second.size());
  long unmasked_differences = 0;
  for (const auto& [path, text] : first) {
    ASSERT_TRUE(second.contains(path)) << path;
    if (text != second.at(path)) ++unmasked_differences;
    EXPECT_EQ(mask_write_moments(path, text), mask_write_moments(path, second.at(path))) << path;
  }
  // Else the masks are not shown to be needed, nor to hide the moment.
  EXPECT_GT(unmasked_differences, 100);
}

// The pages name the site as a request to the server's own host name and
// port does: a server started on port 0 (the system's choice) without
// --server-name writes the same pages from its publisher as from a request
// that reached it at 127.0.0.1 and that port.
TEST_F(PublishMatchesRegeneration, AServerWithoutAServerNameNamesItsPagesAsItsRequestsDo) {
  PublishSite site(100);
  auto server = site.serve("unnamed", false);
  SiteClient client(server->port(), "");
  client.log_in();
  const fs::path sitemap = site.paths().site_root / "sitemap.xml";
  const fs::file_time_type before = fs::last_write_time(sitemap);
  ASSERT_EQ(site.regenerate(client), "");
  ASSERT_EQ(site.drained(kDrainBound), "");
  // The sitemap that the run marked is written a moment after it.
  for (int i = 0; i < 500 && fs::last_write_time(sitemap) == before; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const SiteSnapshot requested = snapshot_site(site.paths().site_root);
  site.db().transaction([&] { site.enqueue_every_page(); });
  ASSERT_EQ(site.drained(kDrainBound), "");
  EXPECT_EQ(server->stop(seconds(20)), 0);
  const SiteSnapshot published = snapshot_site(site.paths().site_root);
  const std::vector<SiteDifference> differences = compare_sites(requested, published);
  EXPECT_TRUE(differences.empty())
      << "requests named the site " << client.host_name() << "\n"
      << describe_differences(differences, requested, published, site.topic_folders(), 4);
}

}  // namespace
}  // namespace orvo::testing
