// Remote images of an article are fetched only for a user who may save it.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>

#include "e2e/http_fixture.h"
#include "store/database.h"
#include "support/serving_thread.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;

// An image server on loopback that counts what it is asked for.
class ImageServer {
 public:
  // The handler is registered before the thread starts, and the port is known once the socket is
  // bound, so address() is usable as soon as the constructor returns.
  ImageServer() {
    server_.Get("/pic.png", [this](const httplib::Request&, httplib::Response& res) {
      ++requests_;
      res.set_content("PNG", "image/png");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    serving_.emplace(server_);
  }
  std::string address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/pic.png"; }
  int requests() const { return requests_; }

 private:
  httplib::Server server_;
  // Atomic because the server's threads count while the test's thread reads.
  std::atomic<int> requests_{0};
  int port_ = 0;
  std::optional<ServingThread> serving_;  // last: stops before the counter goes
};

TEST(NewsRemoteImages, ARefusedUserFetchesAndSavesNothing) {
  HttpFixture site;
  store::Database db = store::Database::open(site.paths().db);
  db.execute(
      "INSERT INTO Category (CategoryID, CategoryParent, CategoryPath, CategoryName, FileExt, "
      "NewsTemplet) VALUES (5, '0', 'wire', 'Wire', 'htm', '<h1>[qx:title]</h1>')");
  db.execute("UPDATE Config SET RemoteImageSavePath = 'upload'");
  const fs::path upload = site.paths().site_root / "upload";
  // The folder has to exist and be empty: is_empty() below would throw on a missing folder, and it
  // shows nothing was saved only if nothing was there before.
  fs::create_directories(upload);
  db.execute(
      "INSERT INTO News (CategoryID, Title, Content, InputDate, FileName, DatePath, InputUser) "
      "VALUES ('5', 'Theirs', 'old', '2004-03-05 09:30:05', '093005', '20040305', 'admin')");
  // The table holds just the row inserted above, so no condition is needed to find it.
  const std::string id = db.query("SELECT NewsID FROM News").field(0).text();
  // This user can log in but holds no key at all, so the ADD is refused for want of news|add.
  app::set_user(site.paths().root, "reader", {.password = "password of reader", .system_set = ""});
  app::set_user(site.paths().root, "ed",
                {.password = "password of ed", .system_set = "news|modify"});

  ImageServer images;
  const std::string body = "<img src=\"" + images.address() + "\" >";
  // The two refusals differ in kind: reader lacks the key for the action itself, while ed holds
  // news|modify but the article's InputUser is admin.
  const struct {
    const char* user;
    httplib::Params fields;
  } cases[] = {
      {"reader", {{"result", "ADD"}, {"CategoryID", "5"}, {"Title", "New"}, {"Content", body}}},
      // Another user's article needs the "he" key, which ed lacks.
      {"ed",
       {{"result", "Modify"},
        {"CategoryID", "5"},
        {"NewsID", id},
        {"FileName", "093005"},
        {"DatePath", "20040305"},
        {"Title", "Changed"},
        {"Content", body}}},
  };
  // Neither the counter nor the folder is reset between the cases, so the checks after the second
  // one cover both.
  for (const auto& c : cases) {
    const std::string cookie = site.log_in(c.user, "password of " + std::string(c.user));
    auto res = site.client().Post("/admin/news/NewsSave.asp", {{"Cookie", cookie}}, c.fields);
    ASSERT_TRUE(res);
    // Asserts the reason for the refusal, so that a request failing for some other cause does not
    // pass as a refused one.
    EXPECT_NE(res->body.find("You do not have the permission"), std::string::npos) << res->body;
    EXPECT_EQ(images.requests(), 0) << c.user;
    EXPECT_TRUE(fs::is_empty(upload)) << c.user;
  }
  // The count is what catches a wrongly stored ADD: max(Title) of "New" and "Theirs" would still
  // be "Theirs". With one row, the two maxima are simply that row's values and reveal a Modify
  // that went through.
  store::Cursor rows = db.query("SELECT count(*), max(Title), max(Content) FROM News");
  EXPECT_EQ(rows.field(0).integer(), 1);
  EXPECT_EQ(rows.field(1).text(), "Theirs");
  EXPECT_EQ(rows.field(2).text(), "old");
}

}  // namespace
}  // namespace orvo::testing
