// The media library page over HTTP: several pictures in one upload, each
// refused or stored on its own; the picker's JSON; the alt text; a delete
// refused while an article uses the picture; and who may use the page.
#include <gtest/gtest.h>

#include "console/console_site.h"
#include "store/database.h"
#include "store/image_file.h"
#include "store/password.h"
#include "support/picture_bytes.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPage = "/admin/news/Media.asp";

// Starts each test logged in, with a second connection to the server's own database. Tests use it
// to read what a request stored and to set up rows without going through a page.
class ConsoleMediaTest : public ::testing::Test {
 protected:
  ConsoleMediaTest() : db(store::Database::open(site.paths().db)) { site.log_in(); }
  // Reads the table anew at each call, lowest MediaID first, so ids()[0] is the earliest picture
  // as long as the numbers grow with each insert.
  std::vector<std::int64_t> ids() {
    std::vector<std::int64_t> found;
    for (store::Cursor c = db.query("SELECT MediaID FROM Media ORDER BY MediaID"); !c.eof();
         c.next())
      found.push_back(c.field(0).integer());
    return found;
  }
  // The order of these two members matters: db opens a path it gets from site, so site must be
  // declared, and therefore built, first. It is also destroyed last, after the connection is
  // closed.
  ConsoleSite site;
  store::Database db;
};

TEST_F(ConsoleMediaTest, SeveralPicturesGoInOneUploadEachOnItsOwn) {
  // Two real pictures and one text that merely claims to be a PNG by name and type. The refusal of
  // the third must come from its bytes and must not undo the other two.
  auto res = site.post_multipart(
      kPage, {{"Action", "upload", "", ""},
              {"MediaFile", picture_bytes(900, 600, "jpg"), "a.jpg", "image/jpeg"},
              {"MediaFile", picture_bytes(200, 100), "b.png", "image/png"},
              {"MediaFile", "not a picture", "c.png", "image/png"}});
  ASSERT_TRUE(res);
  // One refused file makes the whole answer a 400, although two pictures were stored. A caller
  // cannot take the status to mean that nothing was kept.
  EXPECT_EQ(res->status, 400);
  EXPECT_NE(res->body.find("Pictures stored: 2"), std::string::npos) << res->body;
  // Files are counted from 1 in the order sent, with the stored ones included, so the third part
  // is File 3.
  EXPECT_NE(res->body.find("File 3: The file is not a PNG, JPEG, GIF or WebP image."),
            std::string::npos)
      << res->body;
  ASSERT_EQ(ids().size(), 2u);
  // The size check above has to be an ASSERT, since ids()[0] on an empty list would read past its
  // end.
  const std::string first = std::to_string(ids()[0]);
  EXPECT_TRUE(has_id(res->body, "media-" + first));
  EXPECT_TRUE(has_id(res->body, "drop-zone"));
  EXPECT_NE(res->body.find("900 × 600"), std::string::npos);

  auto json = site.get(std::string(kPage) + "?format=json");
  ASSERT_TRUE(json);
  EXPECT_EQ(json->status, 200);
  EXPECT_NE(json->get_header_value("Content-Type").find("json"), std::string::npos);
  const std::string path =
      db.query("SELECT Path FROM Media WHERE MediaID = ?", {ids()[0]}).field(0).text();
  const std::string src = site.origin() + "/" + path;
  // Drops the four characters of ".jpg", so that "-w320.jpg" can be joined on. An extension of
  // another length would need another cut.
  const std::string stem = src.substr(0, src.size() - 4);
  EXPECT_NE(json->body.find("\"src\":\"" + src + "\""), std::string::npos) << json->body;
  // The list names copies of 320 and 640 pixels, both narrower than the picture, and then the
  // original at its own width of 900.
  EXPECT_NE(json->body.find("\"srcset\":\"" + stem + "-w320.jpg 320w, " + stem +
                            "-w640.jpg 640w, " + src + " 900w\""),
            std::string::npos)
      << json->body;
  EXPECT_NE(json->body.find("\"alt\":\"\""), std::string::npos);
  EXPECT_NE(json->body.find("\"sizes\":\"(max-width: 720px) 100vw, 720px\""), std::string::npos);
  // Fetches the narrow copy and decodes it, so the 320 promised in the srcset is checked against
  // the real picture. The request takes the path without the origin.
  const auto served = site.get("/" + path.substr(0, path.size() - 4) + "-w320.jpg");
  ASSERT_TRUE(served);
  EXPECT_EQ(store::Picture::read(served->body)->width(), 320);
}

TEST_F(ConsoleMediaTest, TheAltTextIsStoredForThePicker) {
  site.post_multipart(kPage, {{"Action", "upload", "", ""},
                              {"MediaFile", picture_bytes(50, 40), "a.png", "image/png"}});
  const std::string id = std::to_string(ids().at(0));
  // The blanks around the text are sent on purpose: the picker must get it trimmed, as "A red
  // bridge".
  auto res = site.post(kPage, {{"Action", "alt"}, {"MediaID", id}, {"Alt", " A red bridge "}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->body, "{\"ok\":true}");
  EXPECT_NE(site.get(std::string(kPage) + "?format=json")->body.find("\"alt\":\"A red bridge\""),
            std::string::npos);
  auto unknown = site.post(kPage, {{"Action", "alt"}, {"MediaID", "999"}, {"Alt", "x"}});
  EXPECT_EQ(unknown->status, 400);
  EXPECT_EQ(unknown->body, "{\"error\":\"There is no such picture.\"}");
  // The page's own form comes back to the page.
  auto page =
      site.post(kPage, {{"Action", "alt"}, {"Return", "page"}, {"MediaID", id}, {"Alt", "B"}});
  EXPECT_NE(page->body.find("The alt text is stored."), std::string::npos);
  EXPECT_EQ(field_value(page->body, "Alt"), "B");
}

TEST_F(ConsoleMediaTest, APictureInUseIsNotDeleted) {
  site.post_multipart(kPage, {{"Action", "upload", "", ""},
                              {"MediaFile", picture_bytes(700, 500), "a.png", "image/png"}});
  // at(0) throws when the upload stored nothing, which fails the test here instead of going on
  // with a made-up id.
  const std::int64_t id = ids().at(0);
  const std::string path = db.query("SELECT Path FROM Media").field(0).text();
  const fs::path original = site.paths().site_root / path;
  const long long news = site.add_article("1", "Bridge story", "2024-05-01 10:00:00", true);
  // The use is written straight into the table, so the refusal depends on this row alone and not
  // on how saving an article finds its pictures.
  db.execute("INSERT INTO MediaUse (MediaID, NewsID) VALUES (?, ?)", {id, news});

  auto page = site.get(kPage);
  EXPECT_NE(page->body.find("Used by articles: 1"), std::string::npos);
  EXPECT_NE(page->body.find(">Bridge story</a>"), std::string::npos);
  auto refused = site.post(kPage, {{"Action", "delete"}, {"MediaID", std::to_string(id)}});
  EXPECT_EQ(refused->status, 409);
  EXPECT_NE(refused->body.find("The picture is used by an article"), std::string::npos);
  // The refusal must come before any file is removed; a 409 after the file is gone would leave the
  // article with a broken picture.
  EXPECT_TRUE(fs::exists(original));

  // With the use gone and nothing else changed, the same request must now succeed.
  db.execute("DELETE FROM MediaUse");
  auto deleted = site.post(kPage, {{"Action", "delete"}, {"MediaID", std::to_string(id)}});
  EXPECT_EQ(deleted->status, 200);
  EXPECT_NE(deleted->body.find("The picture is deleted."), std::string::npos);
  EXPECT_TRUE(ids().empty());
  EXPECT_FALSE(fs::exists(original));
  // The narrow copy lies beside the original under the same stem and has to go with it, while the
  // folder stays for other pictures.
  EXPECT_FALSE(fs::exists(original.parent_path() / (original.stem().string() + "-w320.png")));
  EXPECT_TRUE(fs::exists(original.parent_path()));
}

TEST_F(ConsoleMediaTest, OnlyWhoMayStoreAnImageInABodyUsesTheLibrary) {
  // This user holds the keys news and auditing but neither add nor modify, and has an empty
  // Purview.
  db.execute(
      "INSERT INTO UserManage (UserName, UserPassword, Purview, SystemSet) VALUES (?, ?, '', ?)",
      {"reviewer", store::hash_password("pw of reviewer"), "news|auditing"});
  // Replaces the administrator's session from the fixture, so the requests below run with the
  // reviewer's rights.
  site.log_in("reviewer", "pw of reviewer");
  EXPECT_EQ(site.get(kPage)->status, 403);
  EXPECT_EQ(site.get(std::string(kPage) + "?format=json")->status, 403);
  EXPECT_EQ(site.post_multipart(kPage, {{"Action", "upload", "", ""},
                                        {"MediaFile", picture_bytes(9, 9), "a.png", "image/png"}})
                ->status,
            403);
  EXPECT_TRUE(ids().empty());
  // Having no session and lacking the right are told apart: the first leads to the login with 302,
  // the second ends in 403.
  site.forget_cookie();
  EXPECT_EQ(site.get(kPage)->status, 302) << "to the login";
}

}  // namespace
}  // namespace orvo::testing
