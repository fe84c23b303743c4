// The remote images of a new article are named after the name its row
// takes, also when another article of the category holds the second it was
// sent in, and when several are sent at once.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <thread>

#include "news/news_site.h"
#include "support/serving_thread.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;

class RemoteNamesTest : public NewsSite {
 protected:
  RemoteNamesTest() {
    images_.Get("/pic.png", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("PNG", "image/png");
    });
    port_ = images_.bind_to_any_port("127.0.0.1");
    serving_.emplace(images_);
    db.execute("UPDATE Config SET RemoteImageSavePath = 'upload'");
    fs::create_directory(site.paths().site_root / "upload");
  }

  std::string pictured() const {
    return "<img src=\"http://127.0.0.1:" + std::to_string(port_) + "/pic.png\" >";
  }

  // Each stored body loads its copies under its own row's name, and the copies are there.
  void expect_images_named_after_their_rows() {
    const std::string upload = "http://127.0.0.1:" + std::to_string(site.port()) + "/upload/";
    std::set<std::string> names;
    for (store::Cursor c = db.query("SELECT DatePath, FileName, Content FROM News"); !c.eof();
         c.next()) {
      const std::string prefix = c.field(0).text() + "_" + c.field(1).text() + "_";
      const std::string content = c.field(2).text();
      const size_t at = content.find(upload);
      ASSERT_NE(at, std::string::npos) << content;
      const std::string name = content.substr(at + upload.size(), prefix.size() + 9);
      EXPECT_TRUE(name.starts_with(prefix)) << name << " in the row of " << prefix;
      EXPECT_EQ(read_file(site.paths().site_root / "upload" / name), "PNG") << name;
      EXPECT_TRUE(names.insert(name).second) << name;
    }
  }

 private:
  httplib::Server images_;
  int port_ = 0;
  std::optional<ServingThread> serving_;
};

TEST_F(RemoteNamesTest, AnArticleMovedToTheNextFreeSecondNamesItsImagesAfterIt) {
  add("writer", "First", pictured());
  add("writer", "Second", pictured());
  EXPECT_EQ(db.query("SELECT FileName FROM News WHERE Title = 'Second'").field(0).text(), "093006");
  expect_images_named_after_their_rows();
}

TEST_F(RemoteNamesTest, ArticlesSentAtOnceNameTheirImagesAfterTheirOwnRows) {
  constexpr int kEditors = 6;
  std::vector<std::string> cookies;
  for (int e = 0; e < kEditors; ++e) cookies.push_back(log_in(e % 2 ? "writer" : "other"));
  std::vector<std::thread> editors;
  for (int e = 0; e < kEditors; ++e)
    editors.emplace_back([&, e] {
      post_in(cookies[static_cast<size_t>(e)],
              article("ADD", "Burst " + std::to_string(e), pictured()));
    });
  for (std::thread& t : editors) t.join();
  EXPECT_EQ(db.query("SELECT count(DISTINCT FileName) FROM News").field(0).integer(), kEditors);
  expect_images_named_after_their_rows();
}

}  // namespace
}  // namespace orvo::testing
