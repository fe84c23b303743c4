// The media library's rows on a real database of either engine: the names a
// body uses, the alt text, and removal refused while an article uses one.
#include "store/media.h"

#include <gtest/gtest.h>

#include "support/schema_fixture.h"

namespace orvo::store::media {
namespace {

// A copy's name leads back to its original, so up_2-w640.png with a query counts as up_2.png. A
// src inside another attribute's value does not count, nor do tags that merely begin like img, but
// an img tag cut off at the end of the body does. A name met several times is listed once, as
// a.jpg is.
TEST(MediaNames, ABodysPicturesAreFoundByTheirOriginalsNames) {
  const struct {
    const char* body;
    std::vector<std::string> names;
  } cases[] = {
      {"<p>no pictures</p>", {}},
      {"<img src=\"/UploadFiles/up_1.jpg\" alt=x>", {"up_1.jpg"}},
      {"<IMG SRC='http://site.example/a/up_2-w640.png?v=1'>", {"up_2.png"}},
      {"<img alt=\"src=up_9.jpg\" src=up_3.gif>", {"up_3.gif"}},
      {"<img src=\"a.jpg\" srcset=\"a-w320.jpg 320w, b-w640.jpg 640w, a.jpg 900w\">",
       {"a.jpg", "b.jpg"}},
      {"<image src=\"x.jpg\"><imgs src=y.jpg><p>img src=z.jpg</p>", {}},
      {"<img\nsrc=\"one.jpg\"><img src=\"two.jpg\"", {"one.jpg", "two.jpg"}},
  };
  for (const auto& c : cases) EXPECT_EQ(used_names(c.body), c.names) << c.body;
  EXPECT_EQ(derived_name("up_1.jpg", 320), "up_1-w320.jpg");
  EXPECT_EQ(original_name("up_1-w1280.jpg"), "up_1.jpg");
  // These stay as they are: no width suffix, a suffix without digits, one with letters, and one
  // that no extension follows.
  for (const char* kept : {"up_1.jpg", "a-w.jpg", "a-wide.jpg", "noext-w320x"})
    EXPECT_EQ(original_name(kept), kept);
}

class MediaTest : public orvo::testing::FreshSchemaTest {
 protected:
  // Returns the new row's id, or 0 when the file name is already taken.
  std::int64_t picture(const std::string& name) {
    Item item;
    item.path = "UploadFiles/" + name;
    item.file_name = name;
    item.width = 800;
    item.height = 600;
    item.widths = {320, 640};
    item.uploaded_by = "ann";
    return add(*db, item);
  }
  std::int64_t article(const std::string& title) {
    return db
        ->query("INSERT INTO News (Title, CategoryID) VALUES (?, '1') RETURNING NewsID", {title})
        .field(0)
        .integer();
  }
  std::int64_t uses(std::int64_t id) { return one(*db, id).field("Uses").integer(); }
};

INSTANTIATE_TEST_SUITE_P(Engines, MediaTest,
                         ::testing::Values(EngineKind::kSqlite, EngineKind::kPostgres),
                         orvo::testing::EngineName());

TEST_P(MediaTest, UsesFollowTheBodiesAndGuardTheRemoval) {
  const std::int64_t a = picture("a.jpg"), b = picture("b.jpg");
  ASSERT_GT(a, 0);
  EXPECT_EQ(picture("a.jpg"), 0) << "one row per file name";
  const std::int64_t news = article("Bridge");
  // The body shows only the 320 copy, yet the use is counted for a.jpg, the original.
  db->transaction([&] { note_uses(*db, news, "<img src=\"/UploadFiles/a-w320.jpg\">", true); });
  EXPECT_EQ(uses(a), 1);
  EXPECT_EQ(uses(b), 0);
  // Noting an article again replaces what was noted before: a.jpg is gone from the body, so its
  // count falls back to 0 and it becomes removable below.
  db->transaction([&] { note_uses(*db, news, "<img src=\"/UploadFiles/b.jpg\">", false); });
  EXPECT_EQ(uses(a), 0);
  EXPECT_EQ(uses(b), 1);
  Cursor by = users(*db, b, 10);
  ASSERT_FALSE(by.eof());
  EXPECT_EQ(by.field("Title").text(), "Bridge");

  EXPECT_EQ(remove(*db, b).result, Removed::kInUse);
  EXPECT_FALSE(one(*db, b).eof());
  // The row is gone after this call, so the result has to carry the path and the widths, which
  // together give the names of the original and its copies.
  const Removal gone = remove(*db, a);
  EXPECT_EQ(gone.result, Removed::kRemoved);
  EXPECT_EQ(gone.path, "UploadFiles/a.jpg");
  EXPECT_EQ(gone.widths, (std::vector<int>{320, 640}));
  EXPECT_EQ(remove(*db, a).result, Removed::kMissing);

  // A deleted article uses nothing, even before its uses are forgotten.
  db->execute("DELETE FROM News WHERE NewsID = ?", {news});
  EXPECT_EQ(uses(b), 0);
  db->transaction([&] { forget_uses(*db, news); });
  EXPECT_EQ(remove(*db, b).result, Removed::kRemoved);
}

TEST_P(MediaTest, TheAltTextAndTheListing) {
  const std::int64_t a = picture("a.png"), b = picture("b.png");
  EXPECT_EQ(set_alt(*db, a, "A bridge at dusk"), 1);
  // The result is the number of rows changed, so an id without a picture gives 0 and no error.
  EXPECT_EQ(set_alt(*db, 999, "none"), 0);
  std::vector<std::string> listed_names;
  for (Cursor c = listed(*db, 10, 0); !c.eof(); c.next())
    listed_names.push_back(c.field("FileName").text() + ":" + c.field("Alt").text());
  // The later picture comes first, and one without an alt text reads as an empty string.
  EXPECT_EQ(listed_names, (std::vector<std::string>{"b.png:", "a.png:A bridge at dusk"}));
  EXPECT_EQ(count(*db).field(0).integer(), 2);
  EXPECT_GT(b, a);
  // Config has no row yet, so the built-in default applies until the insert below supplies a
  // limit.
  EXPECT_EQ(pixel_limit(*db), kDefaultPixelLimit);
  db->execute("INSERT INTO Config (MediaPixelLimit) VALUES (1000)");
  EXPECT_EQ(pixel_limit(*db), 1000);
}

}  // namespace
}  // namespace orvo::store::media
