// The publish queue on a real database of either engine: one entry per page,
// taken in rank order, kept when changed again after it was taken, and given
// back when a taker's lease runs out. Time passes by ageing the rows: every
// time in the table is the database's own.
#include "store/publish_queue.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "support/schema_fixture.h"

namespace orvo::store::publish_queue {
namespace {

// Each test works on the inherited `db` and makes time pass by shifting rows with `age` instead of
// sleeping, so leases and retries run out at once.
class PublishQueueTest : public orvo::testing::FreshSchemaTest {
 protected:
  std::vector<std::string> keys(const std::vector<Taken>& taken) {
    std::vector<std::string> k;
    for (const Taken& t : taken) k.push_back(t.key);
    return k;
  }
  // Subtracting from `Enqueued` makes an entry older; subtracting from `LeaseUntil` brings its
  // release nearer. `column` and `where` become part of the SQL text, as a column name can't be a
  // bound parameter, so pass only literals here.
  void age(const std::string& column, std::int64_t ms, const std::string& where = "1 = 1") {
    db->execute("UPDATE PublishQueue SET " + column + " = " + column + " - ? WHERE " + where, {ms});
  }
  long long count(const std::string& sql) { return db->query(sql).field(0).integer(); }
};

INSTANTIATE_TEST_SUITE_P(Engines, PublishQueueTest,
                         ::testing::Values(EngineKind::kSqlite, EngineKind::kPostgres),
                         orvo::testing::EngineName());

TEST_P(PublishQueueTest, TheSchemaStepGivesAnOlderDatabaseTheTableAndKeepsItsEntries) {
  db->execute_script("DROP TABLE PublishQueue");
  create_schema(*db);
  enqueue(*db, "sitemap", 5);
  // The second run meets an existing table with one entry, which must survive it.
  create_schema(*db);
  EXPECT_EQ(stats(*db).length, 1);
}

TEST_P(PublishQueueTest, EnqueuingAPendingPageAddsNoEntryButCountsTheChange) {
  db->transaction([&] {
    for (int i = 0; i < 10; ++i) enqueue(*db, "category:3:0", 2);
  });
  EXPECT_EQ(stats(*db).length, 1);
  EXPECT_EQ(count("SELECT Version FROM PublishQueue"), 10);
  age("Enqueued", 5'000);
  age("Changed", 5'000);
  enqueue(*db, "category:3:0", 2);
  // The first enqueue's time stays, the newest change is recorded.
  EXPECT_GE(stats(*db).oldest_age_ms, 5'000);
  // `Changed` is back at the present while `Enqueued` stays 5000 ms behind, so the difference is
  // about 5000.
  EXPECT_GE(count("SELECT Changed - Enqueued FROM PublishQueue"), 4'000);
  EXPECT_EQ(stats(*db).length, 1);
}

TEST_P(PublishQueueTest, EntriesAreTakenLowestRankFirstAndNoHigherRankWhileALowerIsHeld) {
  enqueue(*db, "article:2", 0);
  // The 10 ms put article:2 clearly ahead of article:1; within a rank the older entry comes first.
  age("Enqueued", 10, "PageKey = 'article:2'");
  enqueue(*db, "article:1", 0);
  enqueue(*db, "category:3:0", 2);
  enqueue(*db, "site-index", 3);
  enqueue(*db, "sitemap", 5);
  EXPECT_EQ(keys(take(*db, "a", 10)), (std::vector<std::string>{"article:2", "article:1"}));
  // The lists wait for the articles they link to.
  EXPECT_TRUE(take(*db, "b", 10).empty());
  // The holder itself gets nothing more either: rank 2 stays closed until both articles are done.
  const std::vector<Taken> held = take(*db, "a", 10);
  EXPECT_TRUE(held.empty());
  // Each article was enqueued once, so its version is 1.
  EXPECT_TRUE(done(*db, "article:2", 1));
  EXPECT_TRUE(take(*db, "b", 10).empty());
  EXPECT_TRUE(done(*db, "article:1", 1));
  EXPECT_EQ(keys(take(*db, "b", 1)), (std::vector<std::string>{"category:3:0"}));
  // A page that fails waits for its retry without holding the rest back.
  failed(*db, "category:3:0", 1, "disk full");
  EXPECT_EQ(count("SELECT Attempts FROM PublishQueue WHERE PageKey = 'category:3:0'"), 1);
  EXPECT_EQ(keys(take(*db, "b", 10)), (std::vector<std::string>{"site-index"}));
  age("LeaseUntil", kRetryMs + 1, "PageKey = 'category:3:0'");
  // The site-index that b holds has a higher rank and so doesn't block this retry, while the
  // sitemap stays behind both.
  EXPECT_EQ(keys(take(*db, "c", 10)), (std::vector<std::string>{"category:3:0"}));
  const Stats s = stats(*db);
  // Only the two articles were done; the category, the site-index and the sitemap are left.
  EXPECT_EQ(s.length, 3);
}

TEST_P(PublishQueueTest, APageOfAnOlderChangeWaitsForNoLowerRankOfANewerOne) {
  enqueue(*db, "sitemap", 5);
  age("Enqueued", 1'000, "PageKey = 'sitemap'");
  enqueue(*db, "article:1", 0);
  // Rank 0 would come first had both been enqueued together; the sitemap's 1000 ms lead outweighs
  // its rank 5.
  EXPECT_EQ(keys(take(*db, "a", 10)), (std::vector<std::string>{"sitemap", "article:1"}));
}

TEST_P(PublishQueueTest, AChangeAfterTheTakeKeepsTheEntryForAnotherWrite) {
  enqueue(*db, "article:5", 0);
  age("Enqueued", 60'000);
  const std::vector<Taken> first = take(*db, "a", 1);
  ASSERT_EQ(first.size(), 1u);
  enqueue(*db, "article:5", 0);
  // Still held by its taker while it writes.
  EXPECT_TRUE(take(*db, "b", 1).empty());
  // The second enqueue raised the version from 1 to 2, so finishing version 1 does not remove the
  // entry. It does end the hold, which lets b take it below without any ageing.
  EXPECT_FALSE(done(*db, "article:5", first[0].version));
  EXPECT_EQ(stats(*db).length, 1);
  EXPECT_LT(stats(*db).oldest_age_ms, 30'000) << "what waits is the change after the take";
  const std::vector<Taken> again = take(*db, "b", 1);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_TRUE(done(*db, "article:5", again[0].version));
  EXPECT_EQ(stats(*db).length, 0);
  EXPECT_EQ(stats(*db).oldest_age_ms, 0);
}

TEST_P(PublishQueueTest, AKilledTakersEntriesComeBackAfterTheLeaseAndItCannotLetGoOfThem) {
  enqueue(*db, "article:1", 0);
  enqueue(*db, "article:2", 0);
  const std::vector<Taken> killed = take(*db, "killed", 10);
  ASSERT_EQ(killed.size(), 2u);
  EXPECT_TRUE(take(*db, "b", 10).empty());
  age("LeaseUntil", kLeaseMs - 1'000);
  renew(*db, "killed");
  // Without the renewal, this second shift would put the lease in the past. With it, about 1000 ms
  // remain, which the 1001 below use up.
  age("LeaseUntil", kLeaseMs - 1'000);
  EXPECT_TRUE(take(*db, "b", 10).empty());
  age("LeaseUntil", 1'001);
  // This raises article:2 to version 2, so the version the first taker remembers is out of date.
  enqueue(*db, "article:2", 0);
  const std::vector<Taken> back = take(*db, "b", 10);
  ASSERT_EQ(keys(back), (std::vector<std::string>{"article:1", "article:2"}));
  // The late taker's word on the version changed since counts for nothing.
  EXPECT_FALSE(done(*db, "article:2", killed[1].version));
  failed(*db, "article:2", killed[1].version, "late");
  EXPECT_EQ(count("SELECT count(*) FROM PublishQueue WHERE Owner = 'b'"), 2);
  give_back(*db, "b");
  // Handing back ends b's lease at once, so c needs no ageing.
  EXPECT_EQ(keys(take(*db, "c", 10)), (std::vector<std::string>{"article:1", "article:2"}));
}

TEST_P(PublishQueueTest, TakersAtOnceNeverTakeTheSameEntry) {
  db->transaction([&] {
    for (int i = 1; i <= 200; ++i) enqueue(*db, "article:" + std::to_string(i), 0);
  });
  // Sized before the threads start, and each thread appends only to its own element, so no lock is
  // needed.
  std::vector<std::vector<std::string>> got(4);
  std::vector<std::thread> takers;
  for (int t = 0; t < 4; ++t)
    takers.emplace_back([&, t] {
      // Each thread opens its own connection to the same database, so the takes really compete.
      Database own = Database::open(place->address());
      for (;;) {
        const std::vector<Taken> taken = take(own, "taker" + std::to_string(t), 3);
        // Nobody calls `done`, and all entries share rank 0, so an empty take means that the rest
        // is held by others.
        if (taken.empty()) return;
        for (const Taken& e : taken) got[t].push_back(e.key);
      }
    });
  for (std::thread& t : takers) t.join();
  std::set<std::string> all;
  size_t total = 0;
  for (const auto& g : got) {
    total += g.size();
    all.insert(g.begin(), g.end());
  }
  // The total alone would miss one key taken twice while another was left out; the set of distinct
  // keys shows that.
  EXPECT_EQ(total, 200u);
  EXPECT_EQ(all.size(), 200u);
}

}  // namespace
}  // namespace orvo::store::publish_queue
