// Which articles use which library pictures, kept by the saves themselves:
// an ADD, a Modify and a delete of an article over HTTP change the uses in
// their own transaction; a remote picture that an ADD localises joins the
// library without its metadata.
#include <gtest/gtest.h>

#include <optional>

#include "news/news_site.h"
#include "store/image_file.h"
#include "store/media.h"
#include "support/picture_bytes.h"
#include "support/serving_thread.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;

class MediaUsesTest : public NewsSite {
 protected:
  // Adds the library row and writes no picture file. The path has to match the address used in
  // img() without its leading slash, or a save could not connect the two.
  std::int64_t picture(const std::string& name) {
    store::media::Item item;
    item.path = "UploadFiles/" + name;
    item.file_name = name;
    return store::media::add(db, item);
  }
  // The titles of the articles that use picture `id`.
  std::vector<std::string> users_of(std::int64_t id) {
    std::vector<std::string> titles;
    // Asks for ten titles at most, in the order the library gives them.
    for (store::Cursor c = store::media::users(db, id, 10); !c.eof(); c.next())
      titles.push_back(c.field("Title").text());
    return titles;
  }
  long long use_rows() { return db.query("SELECT count(*) FROM MediaUse").field(0).integer(); }
  // Names the picture twice, as itself and as its copy of width 320, the way a stored body does.
  // Both have to count as one use of the same picture.
  static std::string img(const std::string& name) {
    return "<p>x</p><img src=\"/UploadFiles/" + name + "\" srcset=\"/UploadFiles/" +
           store::media::derived_name(name, 320) + " 320w\" alt=\"a\">";
  }
};

TEST_F(MediaUsesTest, AddModifyAndDeleteKeepTheUses) {
  const std::int64_t a = picture("up_a.jpg"), b = picture("up_b.jpg");
  const std::string first = add("writer", "First", img("up_a.jpg"));
  const std::string second = add("writer", "Second", img("up_a.jpg") + img("up_b.jpg"));
  add("writer", "Plain", "<p>no picture</p>");
  // The newest article comes first.
  EXPECT_EQ(users_of(a), (std::vector<std::string>{"Second", "First"}));
  EXPECT_EQ(users_of(b), (std::vector<std::string>{"Second"}));

  // Replaces the picture in the first article: it has to leave the users of the old one and join
  // those of the new one.
  EXPECT_NE(
      post("writer", change(first, "First", img("up_b.jpg"))).find("The article has been changed."),
      std::string::npos);
  EXPECT_EQ(users_of(a), (std::vector<std::string>{"Second"}));
  // The first article took up this picture later than the second did, yet is listed after it, so
  // the order is that of the articles and not of the uses.
  EXPECT_EQ(users_of(b), (std::vector<std::string>{"Second", "First"}));
  // The second article still shows the picture, so the library refuses to remove it. The same call
  // succeeds at the end, when no use is left.
  EXPECT_EQ(store::media::remove(db, a).result, store::media::Removed::kInUse);

  const std::string page = post("admin", {{"result", "exe"},
                                          {"exe", "del"},
                                          {"DelID", second},
                                          {"CategoryID", "3,17"},
                                          {"CategoryName", "Sports"},
                                          {"CategoryPath", "sports"},
                                          {"UpParentCategoryID", "3"}});
  EXPECT_NE(page.find("The selected articles have been deleted."), std::string::npos) << page;
  EXPECT_TRUE(users_of(a).empty());
  EXPECT_EQ(users_of(b), (std::vector<std::string>{"First"}));
  EXPECT_EQ(use_rows(), 1) << "the deleted article's rows went with it";
  EXPECT_EQ(store::media::remove(db, a).result, store::media::Removed::kRemoved);
}

TEST_F(MediaUsesTest, ALocalisedRemotePictureJoinsTheLibraryStripped) {
  // The width of 700 lies above both 320 and 640, so two smaller copies are made besides the full
  // picture. The GPS data gives the save something to strip.
  const std::string photo = jpeg_with_gps(700, 350);
  httplib::Server images;
  images.Get("/photo.jpg", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(photo, "image/jpeg");
  });
  // Binding before the thread starts makes the port known for the address in the article.
  const int port = images.bind_to_any_port("127.0.0.1");
  std::optional<ServingThread> serving;
  // Declared after the server and the photo, so it is destroyed before them; the handler holds the
  // photo by reference.
  serving.emplace(images);
  db.execute("UPDATE Config SET RemoteImageSavePath = 'upload'");
  // The folder named in Config is created here, and the stored path has to begin with it.
  fs::create_directory(site.paths().site_root / "upload");
  const std::string source = "http://127.0.0.1:" + std::to_string(port) + "/photo.jpg";
  const std::string id = add("writer", "Pictured", "<img src=\"" + source + "\" alt=\"p\">");

  store::Cursor row = db.query("SELECT * FROM Media");
  ASSERT_FALSE(row.eof());
  EXPECT_EQ(row.field("Origin").text(), "remote");
  EXPECT_EQ(row.field("SourceUrl").text(), source);
  EXPECT_EQ(row.field("UploadedBy").text(), "writer");
  EXPECT_EQ(row.field("Widths").text(), "320,640");
  EXPECT_EQ(row.field("Width").integer(), 700);
  const std::string path = row.field("Path").text();
  EXPECT_TRUE(path.starts_with("upload/")) << path;
  const std::string file = read_file(site.paths().site_root / path);
  EXPECT_FALSE(store::has_metadata(file));
  EXPECT_EQ(file.find("Exif"), std::string::npos);
  // The body loads the copy, with its smaller ones, and so the article uses it.
  const std::string body = stored(id, "Content").text();
  const std::string local = "http://127.0.0.1:" + std::to_string(site.port()) + "/" + path;
  // Cuts off the four characters of ".jpg", so that "-w320.jpg" and "-w640.jpg" can be put after
  // the stem.
  const std::string stem = local.substr(0, local.size() - 4);
  // The candidates run from the smallest to the full picture with its real width, 700w. The remote
  // address is gone from `src` too, while the `alt` text stays.
  EXPECT_EQ(body, "<img srcset=\"" + stem + "-w320.jpg 320w, " + stem + "-w640.jpg 640w, " + local +
                      " 700w\" sizes=\"(max-width: 720px) 100vw, 720px\" src=\"" + local +
                      "\" alt=\"p\">");
  EXPECT_EQ(users_of(row.field("MediaID").integer()), (std::vector<std::string>{"Pictured"}));
}

}  // namespace
}  // namespace orvo::testing
