// A change of an article over HTTP, as the administration page gets it:
// the form's `Version` guards against undoing another's change (also when
// two come at once), and each stored change keeps the text it replaced and
// names who made it.
#include <gtest/gtest.h>

#include <future>

#include "news/news_site.h"
#include "support/serving_thread.h"

namespace orvo::testing {
namespace {

constexpr const char* kConflict = "changed by someone else after you opened it";

class ModifyVersionTest : public NewsSite {
 protected:
  httplib::Params change_on(const std::string& id, const std::string& version,
                            const std::string& content) {
    httplib::Params form = change(id, "Title", content);
    if (!version.empty()) form.emplace("Version", version);
    return form;
  }
  long long revisions(const std::string& id) {
    return db.query("SELECT count(*) FROM NewsRevisions WHERE NewsID = ?", {id}).field(0).integer();
  }
};

TEST_F(ModifyVersionTest, AFormOfAnOlderVersionStoresNothing) {
  const std::string id = add("writer", "Title", "first");
  const std::string opened = stored(id, "RowVersion").text();
  EXPECT_NE(post("writer", change_on(id, opened, "second")).find("The article has been changed."),
            std::string::npos);
  EXPECT_EQ(stored(id, "ChangedBy").text(), "writer");
  EXPECT_EQ(stored(id, "ChangedAt").text(), "2004-03-05 09:30:05");
  EXPECT_EQ(revisions(id), 1);

  const struct {
    const char* what;
    std::string version;
  } stale[] = {{"the version it was opened on", opened}, {"no number", "x"}, {"a later one", "99"}};
  for (const auto& s : stale) {
    const std::string page = post("admin", change_on(id, s.version, "third"));
    EXPECT_NE(page.find(kConflict), std::string::npos) << s.what << page;
    EXPECT_NE(page.find("history.back()"), std::string::npos) << s.what;  // the failure box
    EXPECT_EQ(stored(id, "Content").text(), "second") << s.what;
    EXPECT_EQ(stored(id, "ChangedBy").text(), "writer") << s.what;
    EXPECT_EQ(revisions(id), 1) << s.what;
  }
  // Without a version the change goes in as it always did.
  EXPECT_NE(post("admin", change_on(id, "", "third")).find("The article has been changed."),
            std::string::npos);
  EXPECT_EQ(stored(id, "Content").text(), "third");
  EXPECT_EQ(stored(id, "ChangedBy").text(), "admin");
  EXPECT_EQ(revisions(id), 2);
}

TEST_F(ModifyVersionTest, OfTwoChangesOnOneVersionAtOnceOneIsStored) {
  const std::string id = add("writer", "Title", "first");
  const std::string opened = stored(id, "RowVersion").text();
  for (int round = 0; round < 3; ++round) {
    const std::string version = stored(id, "RowVersion").text();
    const std::string a_cookie = log_in("writer"), b_cookie = log_in("admin");
    // Made first: the test's connection serves one thread.
    const httplib::Params a_form = change_on(id, version, "a"),
                          b_form = change_on(id, version, "b");
    auto a = std::async(std::launch::async, [&] { return post_in(a_cookie, a_form); });
    auto b = std::async(std::launch::async, [&] { return post_in(b_cookie, b_form); });
    const std::string pages[] = {a.get(), b.get()};
    int stored_ones = 0, refused = 0;
    for (const std::string& p : pages) {
      stored_ones += p.find("The article has been changed.") != std::string::npos;
      refused += p.find(kConflict) != std::string::npos;
    }
    EXPECT_EQ(stored_ones, 1) << round;
    EXPECT_EQ(refused, 1) << round;
  }
  EXPECT_NE(stored(id, "RowVersion").text(), opened);
  EXPECT_EQ(revisions(id), 3);
}

// An add whose remote images are fetched writes its body twice; an editor
// opened after the add's answer holds the second version, and saves.
TEST_F(ModifyVersionTest, AnEditorOpenedAfterAnAddThatFetchedImagesSavesWithoutAConflict) {
  httplib::Server images;
  images.Get("/pic.png", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("PNG", "image/png");
  });
  const int port = images.bind_to_any_port("127.0.0.1");
  ServingThread serving(images);
  db.execute("UPDATE Config SET RemoteImageSavePath = 'upload'");
  std::filesystem::create_directory(site.paths().site_root / "upload");
  const std::string id = add(
      "writer", "Title", "<img src=\"http://127.0.0.1:" + std::to_string(port) + "/pic.png\" >");
  ASSERT_EQ(stored(id, "Content").text().find(":" + std::to_string(port) + "/"),
            std::string::npos);  // the copy is loaded, not the remote image
  const std::string opened = stored(id, "RowVersion").text();
  EXPECT_EQ(opened, "1");
  EXPECT_NE(post("writer", change_on(id, opened, "changed")).find("The article has been changed."),
            std::string::npos);
  EXPECT_EQ(stored(id, "Content").text(), "changed");
}

}  // namespace
}  // namespace orvo::testing
