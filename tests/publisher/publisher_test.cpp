// The background publisher on a small site: the pages of the keys it is
// given are byte for byte those a full regeneration writes, whatever order
// the keys came in; a page it cannot write stays queued and is logged.
#include "publisher/publisher.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "news/list_fixture.h"
#include "publish/changed_pages.h"
#include "publish/page_queue.h"
#include "topics/topic_pages.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;
using publish::PageKey;

// Holds a site with known rows and the two ways to write its pages: regenerated() gives the
// reference and setup() configures a publisher over the same database and root. pages() takes a
// snapshot of the files, so a test can compare the two runs by path and content.
class PublisherTest : public ::testing::Test {
 protected:
  PublisherTest() {
    // Four of the stories below go under "3,17", so two a page forces a second list page; the
    // first test relies on sports_2.htm being there.
    site.db().execute("UPDATE Category SET PageSize = 2 WHERE CategoryID = 17");
    site.db().execute(
        "INSERT INTO IndexManage (IndexPath, IndexTemplet, AtUp) VALUES ('index.htm', "
        "'front [qx:loop qx:newscount=5][qx:title];[/qx:loop]', 0)");
    // Row 5 is the topic that PageKey::topic(5) and createspecialty(..., "5") name; its page is
    // expected at special/five.htm, hence the folder made next.
    site.db().execute(
        "INSERT INTO SpecialtyNews (SpecialtyNewsID, SpecialtyID, FileName, Content, InputDate) "
        "VALUES (5, 1, 'five', 'topic [qx:loop qx:newscount=5 qx:type=ztnews][qx:title];"
        "[/qx:loop]', '2005-01-01 00:00:00')");
    fs::create_directories(site.root() / "special");
    const char* files[] = {"010101", "020202", "030303", "040404", "050505"};
    // ids[i] belongs to files[i], so ids[3] is the article in 040404.htm. Stories 0 to 3 are filed
    // under "3,17" and story 4 directly under "3"; only stories 0 and 1 belong to topic 5.
    for (int i = 0; i < 5; ++i)
      ids.push_back(site.publish({.title = "story " + std::to_string(i),
                                  .chain = i == 4 ? "3" : "3,17",
                                  .topic = i < 2 ? 5 : 0,
                                  .file_name = files[i]}));
    // Changed in the table after publish() has returned, so only a later regeneration or publisher
    // run can bring this content into a page.
    site.db().execute("UPDATE News SET Content = 'one[qx:page]two' WHERE NewsID = ?", {ids[0]});
  }

  // Every page below the site root but the administration's, by path.
  std::map<std::string, std::string> pages() const {
    std::map<std::string, std::string> all;
    for (const auto& e : fs::recursive_directory_iterator(site.root())) {
      // Paths relative to the root are the keys on which two snapshots are matched.
      const std::string relative = fs::relative(e.path(), site.root()).string();
      if (e.is_regular_file() && !relative.starts_with("admin/"))
        all[relative] = read_file(e.path());
    }
    return all;
  }
  void remove_pages() const {
    // pages() has finished its walk and returned a map before the first file goes, so no directory
    // is altered while it is being iterated. Folders stay.
    for (const auto& [relative, text] : pages()) fs::remove(site.root() / relative);
  }

  // What a full regeneration of every category writes, and the topic's page.
  std::map<std::string, std::string> regenerated() {
    const auto r = site.as("admin", {{"result", "Ref"},
                                     {"CategoryID", "3"},
                                     {"CategoryID", "17"},
                                     {"CategoryID", "8"},
                                     {"reType", "12345"}});
    // The administration page reports trouble in its body, so a reference made with errors is
    // caught here and not mistaken for the expected pages.
    EXPECT_EQ(r->response.body().find(" Error "), std::string::npos) << r->response.body();
    // The topic's page is written by a separate call, with a request, context and database
    // connection of its own.
    auto topic = site.request({});
    front::Context ctx(topic->objects());
    ctx.database = store::Database::open(site.db_file());
    ctx.language = "en";
    topics::createspecialty(ctx.desk(), "5");
    EXPECT_EQ(topic->response.body(), "");
    return pages();
  }

  // The publisher gets pointers to this fixture's log and clock, so it must be destroyed before
  // the fixture is; each test keeps it as a local. Three threads let pages be written side by
  // side, and the 10 ms poll finds entries even without a poke.
  publisher::PublisherSetup setup() {
    return {.database = site.db_file(),
            .site = {"news.example", "http://news.example/", site.root()},
            .server_id = "test",
            .settings = {},
            .event_log = &log,
            .clock = &site.clock(),
            .threads = 3,
            .poll = std::chrono::milliseconds(10)};
  }

  // Waits until the queue holds nothing but `left` entries.
  void drain(publisher::Publisher& p, std::int64_t left = 0) {
    // Gives up after 3000 waits of 10 ms, about 30 seconds, so a stuck publisher fails the test
    // instead of hanging it.
    for (int i = 0; i < 3000 && p.stats().length > left; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Fails on a timeout and also when fewer than `left` entries remain. ASSERT leaves only this
    // helper; the calling test goes on.
    ASSERT_EQ(p.stats().length, left);
  }

  // Must be declared before `log`, whose path is built from site.root() when the members are
  // initialised in order.
  ListSite site;
  std::vector<std::string> ids;
  // Lies beside the site root, not in it, so pages() never counts it as a page.
  store::FileEventLog log{site.root().parent_path() / "events.log", false};
};

TEST_F(PublisherTest, ThePagesOfTheKeysAreThoseAFullRegenerationWrites) {
  // The reference is taken first and then deleted from disk, so a file found at the end was
  // written by the publisher.
  const std::map<std::string, std::string> expected = regenerated();
  // Guards against an empty comparison: with few or no expected pages, the loops below would pass
  // without showing much.
  ASSERT_GT(expected.size(), 20u);
  ASSERT_TRUE(expected.contains("news/sports/sports_2.htm"));
  ASSERT_TRUE(expected.contains("special/five.htm"));
  remove_pages();
  // Highest rank first, and the same pages many times: order and count are the queue's.
  std::vector<PageKey> keys = {PageKey::sitemap(),          PageKey::site_feed(),
                               PageKey::site_index(),       PageKey::category_feed("3,17"),
                               PageKey::category_feed("3"), PageKey::topic(5)};
  // Pages 0 to 3 of three chains make 12 keys. With the 6 above and two for each of the five
  // articles, there are 28.
  for (const char* chain : {"3", "3,17", "8"})
    for (int page = 0; page <= 3; ++page) keys.push_back(PageKey::category(chain, page));
  for (const std::string& id : ids) {
    keys.push_back(PageKey::review(std::stoll(id), 1));
    keys.push_back(PageKey::article(std::stoll(id)));
  }
  // As one change enqueues its pages: at one time, whatever their order.
  site.db().transaction([&] {
    // Enqueues the whole set three times, 84 adds in all, within one transaction.
    for (int round = 0; round < 3; ++round) {
      publish::PageSet pages;
      for (const PageKey& key : keys) pages.add(key);
      pages.enqueue(site.db());
    }
  });
  publisher::Publisher p(setup());
  p.poke();
  drain(p);
  EXPECT_EQ(p.pages_failed(), 0u) << read_file(site.root().parent_path() / "events.log");
  // 28 distinct keys must give 28 pages done, not 84: repeated entries have merged.
  EXPECT_EQ(p.pages_done(), keys.size());
  const std::map<std::string, std::string> written = pages();
  for (const auto& [path, text] : expected) {
    const auto found = written.find(path);
    if (found == written.end())
      ADD_FAILURE() << path << " not written";
    else
      EXPECT_EQ(found->second, text) << path;
  }
  // The loop above finds missing or different pages; this one finds extra ones.
  for (const auto& [path, text] : written)
    EXPECT_TRUE(expected.contains(path)) << path << " written, but not by the regeneration";
}

TEST_F(PublisherTest, KeysOfPagesThatAreGoneWriteNothingAndLeaveTheQueue) {
  site.db().execute("UPDATE News SET CategoryID = '8' WHERE NewsID = ?", {ids[4]});
  site.db().transaction([&] {
    // Ids 9999 and 77 name no row the fixture adds, "17" lacks its parent "3", and page 9 of
    // "3,17" lies far beyond four stories at two a page.
    for (const PageKey& key : {PageKey::article(9999), PageKey::review(9999, 1), PageKey::topic(77),
                               PageKey::category("17", 0), PageKey::category("3,17", 9),
                               PageKey::category("3,99", 0), PageKey::category_feed("42")})
      publish::enqueue(site.db(), key);
  });
  remove_pages();
  publisher::Publisher p(setup());
  drain(p);
  // A page that is gone counts as settled, not as a failure; a failure would keep its entry
  // queued.
  EXPECT_EQ(p.pages_failed(), 0u);
  EXPECT_EQ(pages(), (std::map<std::string, std::string>{}));
}

TEST_F(PublisherTest, APokeWakesAnIdlePublisherAtOnce) {
  publisher::PublisherSetup slow = setup();
  // drain() waits about 30 seconds at most, so with an hour between polls only the poke can
  // explain an emptied queue.
  slow.poll = std::chrono::hours(1);
  publisher::Publisher p(std::move(slow));
  // Its first look, at the start, finds the queue empty.
  for (int i = 0; i < 100; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The entry must be in the queue before the poke; a publisher woken earlier could find nothing
  // and sleep for the hour.
  publish::enqueue(site.db(), PageKey::article(std::stoll(ids[3])));
  p.poke();
  drain(p);
  EXPECT_TRUE(fs::exists(site.date_folder() / "040404.htm"));
}

TEST_F(PublisherTest, APageThatCannotBeWrittenIsLoggedAndStaysQueued) {
  // The folder "missing" does not exist under the site root, so writing the front page fails each
  // time.
  site.db().execute("UPDATE IndexManage SET IndexPath = 'missing/index.htm'");
  publish::enqueue(site.db(), PageKey::site_index());
  // A second, writable page shows that one failure does not hold up the rest.
  publish::enqueue(site.db(), PageKey::article(std::stoll(ids[2])));
  {
    // The block ends the publisher before the row is read, so the Owner check sees what it leaves
    // behind.
    publisher::Publisher p(setup());
    // Waits for the failure itself first. drain(p, 1) alone could return once the article was
    // done, before the front page had been tried.
    for (int i = 0; i < 3000 && p.pages_failed() == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    drain(p, 1);
    EXPECT_EQ(p.pages_done(), 1u);
  }
  store::Cursor row =
      site.db().query("SELECT PageKey, Attempts, LastError, Owner FROM PublishQueue");
  ASSERT_FALSE(row.eof());
  EXPECT_EQ(row.field(0).text(), "site-index");
  // At least one, not exactly one: with a 10 ms poll the entry may be tried again before the
  // publisher ends.
  EXPECT_GE(row.field(1).integer(), 1);
  EXPECT_NE(row.field(2).text(), "");
  EXPECT_EQ(row.field(3).text(), "");  // nobody holds it once the publisher is gone
  log.flush();
  EXPECT_NE(read_file(site.root().parent_path() / "events.log")
                .find("OrvoPro publish: the page site-index was not written"),
            std::string::npos);
  EXPECT_TRUE(fs::exists(site.date_folder() / "030303.htm"));
}

}  // namespace
}  // namespace orvo::testing
