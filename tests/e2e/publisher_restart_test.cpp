// The real `orvopro serve` drains the publish queue on its own threads, and
// a server killed with SIGKILL while pages are queued loses none of them:
// the next start writes every page left, those the killed server held among
// them once their lease ran out.
#include <gtest/gtest.h>

#include <thread>

#include "e2e/shared_instance.h"
#include "publish/page_queue.h"
#include "store/file_store.h"
#include "store/publish_queue.h"
#include "support/site_check.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;
using publish::PageKey;

class PublisherRestartTest : public ::testing::Test, protected SharedInstance {
 protected:
  void SetUp() override {
    if (suite_engine() == store::EngineKind::kPostgres && test_pg_server().empty())
      GTEST_SKIP() << "no ORVO_TEST_PG";
    make_instance(suite_engine());
    add_category(5, "wire", "Wire", 20);
    add_articles(kArticles);
  }

  std::int64_t queued() { return store::publish_queue::stats(*db).length; }

  static constexpr int kArticles = 300;
};

TEST_F(PublisherRestartTest, AServerKilledWhilePagesAreQueuedWritesThemAllAfterARestart) {
  db->transaction([&] {
    for (store::Cursor c = db->query("SELECT NewsID FROM News WHERE CategoryID = '5'"); !c.eof();
         c.next())
      publish::enqueue(*db, PageKey::article(c.field(0).integer()));
    publish::enqueue(*db, PageKey::category("5", 0));
    publish::enqueue(*db, PageKey::sitemap());
  });
  // As a server killed earlier would have left them: held, until the lease runs out.
  ASSERT_EQ(store::publish_queue::take(*db, "killed-before", 5).size(), 5u);
  {
    ServerProcess first(paths.root, shared(), "first");
    first.kill();
  }
  const std::int64_t left = queued();
  EXPECT_GE(left, 5) << "the held entries stay until their lease runs out";
  ServerProcess second(paths.root, shared(), "second");
  for (int i = 0; i < 600 && queued() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(queued(), 0) << left << " were left by the kill";
  for (int i = 0; i < kArticles; ++i) {
    ASSERT_TRUE(fs::exists(page(i))) << page(i);
    EXPECT_NE(read_file(page(i)).find("<h1>Story " + std::to_string(i) + "</h1>"),
              std::string::npos)
        << page(i);
  }
  EXPECT_TRUE(fs::exists(paths.site_root / "wire" / "Index.htm"));
  EXPECT_NE(read_file(paths.site_root / "sitemap.xml").find("wire/20050301/f0.htm"),
            std::string::npos);
  EXPECT_EQ(temp_files_below(paths.site_root), std::vector<std::string>{});
}

}  // namespace
}  // namespace orvo::testing
