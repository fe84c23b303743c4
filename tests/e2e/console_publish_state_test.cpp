// Whether the public site shows an article's last change, over HTTP: the
// JSON of PublishState.asp for the logged-in console only, the state in the
// list, the editor and the queue's line on the home as the pages load, and
// "live" once a real publisher has drained what the change enqueued.
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <thread>

#include "console/console_site.h"
#include "publish/page_queue.h"
#include "publisher/publisher.h"
#include "site/site_paths.h"
#include "store/database.h"
#include "store/publish_marks.h"
#include "store/publish_queue.h"

namespace orvo::testing {
namespace {

using publish::PageKey;

class ConsolePublishStateTest : public ::testing::Test {
 protected:
  ConsolePublishStateTest() : db(store::Database::open(site.paths().db)) {}

  httplib::Result state(const std::string& news_id) {
    return site.get("/admin/news/PublishState.asp?NewsID=" + news_id);
  }
  std::string body_of(const std::string& target) {
    auto res = site.get(target);
    return res && res->status == 200 ? res->body : "";
  }
  // A publisher as `serve` runs one, on the test server's site.
  publisher::PublisherSetup publisher_setup() {
    const std::string host = "127.0.0.1:" + std::to_string(site.port());
    return {.database = site.paths().db,
            .site = {host, site::site_root_url(host, "/admin/news/NewsSave.asp"),
                     site.paths().site_root},
            .server_id = "test",
            .settings = {},
            .threads = 1,
            .poll = std::chrono::milliseconds(10)};
  }

  ConsoleSite site;
  store::Database db;
};

TEST_F(ConsolePublishStateTest, AnAddedArticleIsPublishingUntilThePublisherDrainsItsPages) {
  auto anonymous = state("1");
  ASSERT_TRUE(anonymous);
  EXPECT_EQ(anonymous->status, 401);
  EXPECT_EQ(anonymous->body.find("live"), std::string::npos);

  site.log_in();
  auto added = site.post("/admin/news/NewsSave.asp", {{"result", "ADD"},
                                                      {"CategoryID", "1"},
                                                      {"CategoryName", "News"},
                                                      {"Title", "Ferry times"},
                                                      {"Content", "<p>Monday</p>"}});
  ASSERT_TRUE(added);
  ASSERT_NE(added->body.find("The article has been added."), std::string::npos) << added->body;
  const std::int64_t id = db.query("SELECT max(NewsID) FROM News").field(0).integer();
  const std::string news_id = std::to_string(id);
  // What the change enqueues and marks in its transaction; the same again
  // when the change already did it counts up the same entries.
  db.transaction([&] {
    publish::enqueue(db, PageKey::article(id));
    publish::enqueue(db, PageKey::category("1", 0));
    store::publish_marks::mark(db, id);
  });
  const std::int64_t pending = store::publish_queue::stats(db).length;
  ASSERT_GE(pending, 2);
  // The article's page failed once, with an error that needs escaping.
  for (const store::publish_queue::Taken& t : store::publish_queue::take(db, "earlier", 10))
    if (t.key == PageKey::article(id).text())
      store::publish_queue::failed(db, t.key, t.version, "disk \"full\"\n<b>");
  store::publish_queue::give_back(db, "earlier");
  db.execute("UPDATE PublishQueue SET Enqueued = Enqueued - 1500");

  auto waiting = state(news_id);
  ASSERT_TRUE(waiting);
  EXPECT_EQ(waiting->status, 200);
  EXPECT_EQ(waiting->get_header_value("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(waiting->get_header_value("Cache-Control"), "no-store");
  const std::string address = "http://127.0.0.1:" + std::to_string(site.port()) + "/news/";
  std::string file;
  ASSERT_TRUE(RE2::FullMatch(waiting->body,
                             "\\{\"live\":false,\"pending\":" + std::to_string(pending) +
                                 ",\"failing\":1,\"error\":\"disk \\\\\"full\\\\\"\\\\n"
                                 "\\\\u003cb\\\\u003e\",\"address\":\"" +
                                 RE2::QuoteMeta(address) + "(\\d{8}/\\d+\\.htm)\"\\}",
                             &file))
      << waiting->body;
  EXPECT_TRUE(std::filesystem::exists(site.paths().site_root / "news" / file));
  for (const char* bad : {"0", "abc", "1%20OR%201", "99999"}) {
    auto refused = state(bad);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, std::string(bad) == "99999" ? 404 : 400) << bad;
    EXPECT_TRUE(refused->body.starts_with("{\"error\":\"There is no article ")) << refused->body;
  }

  // Without a script the pages say it as they load.
  const std::string list = body_of("/admin/news/NewsManage.asp?CategoryName=News&CategoryID=1");
  EXPECT_NE(list.find("id=\"publish-" + news_id + "\" data-news-id=\"" + news_id +
                      "\" data-live=\"0\" aria-live=\"polite\">failing: disk &quot;full&quot;\n"
                      "&lt;b&gt;</span>"),
            std::string::npos)
      << list;
  EXPECT_NE(list.find("id=\"address-" + news_id + "\">" + address + file + "</span>"),
            std::string::npos);
  EXPECT_NE(list.find("data-pending=\"publishing… (%1 pages)\""), std::string::npos);
  const std::string editor = body_of("/admin/news/NewsAdd.asp?NewsID=" + news_id);
  EXPECT_NE(editor.find("id=\"publish-" + news_id + "\""), std::string::npos);
  EXPECT_TRUE(RE2::PartialMatch(body_of("/admin/base/menu.asp"),
                                "id=\"publish-queue\">Publish queue: " + std::to_string(pending) +
                                    " pages, oldest (1\\.[5-9]|[2-9]\\.\\d|\\d\\d+\\.\\d) s<"));

  // The failed page waits for its retry no longer.
  db.execute("UPDATE PublishQueue SET LeaseUntil = 0 WHERE Owner = ''");
  publisher::Publisher publisher(publisher_setup());
  publisher.poke();
  std::string body;
  for (int i = 0; i < 500; ++i) {
    body = state(news_id)->body;
    if (body.starts_with("{\"live\":true")) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(body, "{\"live\":true,\"pending\":0,\"failing\":0,\"error\":\"\",\"address\":\"" +
                      address + file + "\"}");
  EXPECT_EQ(publisher.pages_failed(), 0u);
  EXPECT_NE(body_of("/admin/news/NewsManage.asp?CategoryName=News&CategoryID=1")
                .find("data-live=\"1\" aria-live=\"polite\">live</span>"),
            std::string::npos);
  EXPECT_NE(body_of("/admin/base/menu.asp").find("id=\"publish-queue\">Publish queue: empty<"),
            std::string::npos);
}

}  // namespace
}  // namespace orvo::testing
