// The editor's preview (the first page as the category template writes it,
// nothing stored) and its image upload, over HTTP.
#include <gtest/gtest.h>

#include "console/console_site.h"
#include "store/database.h"
#include "store/image_file.h"
#include "store/password.h"
#include "support/picture_bytes.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;

// Made at first use, not when the program starts: listing the tests (which
// the build does) then starts no picture library.
const std::string& png() {
  // A local static is built once, at the first call, and lives until the program ends, so the
  // returned reference stays valid.
  static const std::string picture = picture_bytes(12, 9);
  return picture;
}

// Lists folders as well as files, since the iterator yields both, and throws if root does not
// exist.
std::vector<std::string> files_below(const fs::path& root) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    files.push_back(entry.path().string());
  // Directory iteration has no fixed order. Sorting lets two listings be compared with ==.
  std::sort(files.begin(), files.end());
  return files;
}

class ConsolePreviewTest : public ::testing::Test {
 protected:
  ConsolePreviewTest() { site.log_in(); }
  // Opens its own connection for each count and so sees what the server has committed by then.
  long long rows() {
    return store::Database::open(site.paths().db)
        .query("SELECT count(*) FROM News")
        .field(0)
        .integer();
  }
  ConsoleSite site;
};

TEST_F(ConsolePreviewTest, ThePreviewIsTheFirstPageAsTheTemplateWritesItAndStoresNothing) {
  // Taken after the fixture's login, so that files the login may create do not count as a change
  // made by the preview.
  const std::vector<std::string> before = files_below(site.paths().root);
  // The body holds a page mark, so there are two pages, and the second has a remote image. Date is
  // empty, which makes the address fall back to the current day.
  auto res =
      site.post("/admin/news/NewsPreview.asp",
                {{"result", "ADD"},
                 {"FormToken", "whatever"},
                 {"CategoryID", "1"},
                 {"Title", "Roof <i>done</i>"},
                 {"Content", "<p>one</p>[QX:Page]<p>two</p><img src=\"http://127.0.0.1:9/x.png\">"},
                 {"Date", ""}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  const std::string& page = res->body;
  EXPECT_NE(page.find("<title>Roof <i>done</i></title>"), std::string::npos) << page;
  EXPECT_NE(page.find("<!--Content Start--><p>one</p><!--Content End-->"), std::string::npos);
  // Text after [QX:Page] belongs to page two and must not show, although the page bar must still
  // know of it.
  EXPECT_EQ(page.find("<p>two</p>"), std::string::npos);
  EXPECT_NE(page.find("<!--Page Start-->"), std::string::npos);  // the page bar of two pages
  // The base points to the folder the article would be published in, so relative links in the
  // preview resolve as they would there. The folder 20240506 comes from the empty date.
  EXPECT_NE(page.find("<head><base href=\"" + site.origin() + "/news/20240506/\">"),
            std::string::npos)
      << page;
  // The preview can hold scripts as the administrator wrote them. A bare sandbox policy makes the
  // browser run none of them and treat the page as a foreign origin.
  EXPECT_EQ(res->get_header_value("Content-Security-Policy"), "sandbox");
  EXPECT_NE(page.find("<body><p style="), std::string::npos);
  EXPECT_TRUE(has_id(page, "preview-banner"));
  EXPECT_FALSE(has_id(page, "preview-errors"));
  EXPECT_EQ(rows(), 0);
  // Compares paths only, not contents. A change inside the database file would pass unseen, which
  // is why the rows are counted separately.
  EXPECT_EQ(files_below(site.paths().root), before);
  EXPECT_FALSE(fs::exists(site.paths().site_root / "news"));
}

// The preview shows the body as it would be stored: cleaned for a writer
// without the unfiltered-HTML key, as written for an administrator.
TEST_F(ConsolePreviewTest, AWritersBodyIsPreviewedCleaned) {
  // The same form is posted by both users, so any difference in the answer comes from their
  // rights.
  const httplib::Params form = {
      {"result", "ADD"},
      {"CategoryID", "1"},
      {"Title", "T"},
      {"Content", "<p>a<img src=x onerror=alert(1)></p><script>x()</script>"}};
  auto admins = site.post("/admin/news/NewsPreview.asp", form);
  ASSERT_TRUE(admins);
  EXPECT_NE(admins->body.find("<script>x()</script>"), std::string::npos) << admins->body;

  // The writer may add articles but holds no key beyond that, so the body must be cleaned.
  app::set_user(site.paths().root, "writer",
                {.password = "writer-password-1", .system_set = "news|add"});
  site.log_in("writer", "writer-password-1");
  auto writers = site.post("/admin/news/NewsPreview.asp", form);
  ASSERT_TRUE(writers);
  EXPECT_EQ(writers->status, 200);
  // The cleaning takes the onerror attribute and the whole script element but keeps the image and
  // its src.
  EXPECT_NE(writers->body.find("<!--Content Start--><p>a<img src=x></p><!--Content End-->"),
            std::string::npos)
      << writers->body;
}

TEST_F(ConsolePreviewTest, AChangeIsPreviewedUnderItsOwnNames) {
  // The form names an existing DatePath, and it must win over the current day. The chain 1,2 gives
  // the folder of its last category, so the base ends in /news/sports/20200102/.
  auto res = site.post("/admin/news/NewsPreview.asp", {{"result", "Modify"},
                                                       {"NewsID", "5"},
                                                       {"FileName", "010203"},
                                                       {"DatePath", "20200102"},
                                                       {"CategoryID", "1,2"},
                                                       {"Title", "T"},
                                                       {"Content", "<p>b</p>"},
                                                       {"NotPage", "Yes"}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_NE(res->body.find("<base href=\"" + site.origin() + "/news/sports/20200102/\">"),
            std::string::npos)
      << res->body;
  EXPECT_NE(res->body.find("<h2>T</h2><!--Content Start--><p>b</p>"), std::string::npos);

  // What the page writers report shows above the page.
  auto bad = site.post("/admin/news/NewsPreview.asp",
                       {{"CategoryID", "1"}, {"Title", "T"}, {"Content", "b"}, {"Date", "soon"}});
  ASSERT_TRUE(bad);
  EXPECT_TRUE(has_id(bad->body, "preview-errors"));
  EXPECT_NE(bad->body.find("Type mismatch: article date &apos;soon&apos; LINE"), std::string::npos)
      << bad->body;
}

TEST_F(ConsolePreviewTest, APreviewNeedsARealCategory) {
  // No category, a child without its parent, an unknown child, and something that is no number.
  // Category 2 is accepted above as 1,2, so "2" alone shows that the whole chain is checked and
  // not just its last id.
  for (const char* chain : {"", "2", "1,9", "../1"}) {
    auto res = site.post("/admin/news/NewsPreview.asp",
                         {{"CategoryID", chain}, {"Title", "T"}, {"Content", "b"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400) << chain;
  }
}

TEST_F(ConsolePreviewTest, AnUploadedImageGetsAFreshNameUnderTheImageFolder) {
  // The bytes are a PNG, but the name and type say SVG. The stored name must end in .png, so the
  // extension has to follow the content.
  httplib::MultipartFormDataItems image = {{"ImageFile", png(), "photo.svg", "image/svg+xml"}};
  auto a = site.post_multipart("/admin/news/NewsUpload.asp", image);
  // The same picture is sent twice, and the second must not take the name of the first.
  auto b = site.post_multipart("/admin/news/NewsUpload.asp", image);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->status, 200) << a->body;
  const std::string prefix = site.origin() + "/UploadFiles/remote/up_20240506_";
  // rfind with position 0 matches only at the very start, so this is a test for a prefix.
  EXPECT_EQ(a->body.rfind(prefix, 0), 0u) << a->body;
  EXPECT_TRUE(a->body.ends_with(".png")) << a->body;
  EXPECT_NE(a->body, b->body);
  // The + 1 also cuts the slash after the origin. With it left on, the path would be absolute and
  // the / operator would drop site_root.
  const fs::path stored = site.paths().site_root / a->body.substr(site.origin().size() + 1);
  const std::string written = read_file(stored);
  EXPECT_TRUE(store::Picture::read(written));
  // Here the slash stays, since a request target has to begin with one. The answer must equal the
  // file on disk byte for byte.
  auto served = site.get(a->body.substr(site.origin().size()));
  ASSERT_TRUE(served);
  EXPECT_EQ(served->body, written);
}

TEST_F(ConsolePreviewTest, OnlyImagesWithinTheLimitAreTaken) {
  // Pairs one upload with its status: 415 for content that is no picture whatever its name says,
  // 413 for a real PNG followed by 5,242,880 filler bytes, and 400 for a wrong field name or an
  // empty file.
  const struct {
    httplib::MultipartFormDataItems items;
    int status;
  } cases[] = {
      {{{"ImageFile", "<svg onload=alert(1)>", "x.png", "image/png"}}, 415},
      {{{"ImageFile", png() + std::string(5u << 20, 'x'), "big.png", "image/png"}}, 413},
      {{{"Other", png(), "x.png", "image/png"}}, 400},
      {{{"ImageFile", "", "x.png", "image/png"}}, 400},
  };
  for (const auto& c : cases) {
    auto res = site.post_multipart("/admin/news/NewsUpload.asp", c.items);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status) << res->body;
  }
  // The folder may exist as long as it is empty. The exists check must come first, because
  // is_empty throws on a missing path.
  EXPECT_FALSE(fs::exists(site.paths().site_root / "UploadFiles" / "remote") &&
               !fs::is_empty(site.paths().site_root / "UploadFiles" / "remote"));
  auto get = site.get("/admin/news/NewsUpload.asp");
  ASSERT_TRUE(get);
  EXPECT_EQ(get->status, 405);
  // Without a session the upload answers 401 where a page would redirect, so a script does not
  // take the login form for a result.
  site.forget_cookie();
  auto anonymous = site.post_multipart("/admin/news/NewsUpload.asp",
                                       {{"ImageFile", png(), "x.png", "image/png"}});
  ASSERT_TRUE(anonymous);
  EXPECT_EQ(anonymous->status, 401);
}

TEST(ConsoleUpload, OnlyAUserWhoMayAddOrChangeArticlesUploads) {
  ConsoleSite site;
  // One of news|add and news|modify is enough, and other news keys are not. The boss has no keys
  // at all and gets in through Purview alone. Three of the five users succeed, which gives the
  // three files counted at the end.
  const struct {
    const char* name;
    const char* purview;
    const char* keys;
    int status;
  } cases[] = {
      {"nobody", "", "", 403},         {"reviewer", "", "news|auditing,news|del", 403},
      {"writer", "", "news|add", 200}, {"corrector", "", "news|modify", 200},
      {"boss", "Admin", "", 200},
  };
  store::Database db = store::Database::open(site.paths().db);
  for (const auto& c : cases)
    db.execute(
        "INSERT INTO UserManage (UserName, UserPassword, Purview, SystemSet) VALUES (?, ?, ?, ?)",
        {c.name, store::hash_password("password of " + std::string(c.name)), c.purview, c.keys});
  for (const auto& c : cases) {
    // The password is built by the same rule as in the insert above; the two must be changed
    // together.
    site.log_in(c.name, "password of " + std::string(c.name));
    auto res = site.post_multipart("/admin/news/NewsUpload.asp",
                                   {{"ImageFile", png(), "x.png", "image/png"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status) << c.name << ": " << res->body;
    if (c.status == 403) {
      EXPECT_EQ(res->body, "Uploading images needs the right to add or change articles.");
    }
  }
  // The refused ones stored nothing.
  EXPECT_EQ(files_below(site.paths().site_root / "UploadFiles" / "remote").size(), 3u);
}

}  // namespace
}  // namespace orvo::testing
