// Pictures read and written with libvips on real files: the kind told by
// decoding the header, the pixel count known before any decoding, the
// copies' widths, and no metadata (no GPS position) in any written file.
#include "store/image_file.h"

#include <gtest/gtest.h>

#include "store/media_files.h"
#include "support/picture_bytes.h"
#include "support/site_fixture.h"

namespace orvo::testing {
namespace {

using store::Picture;

TEST(Picture, TheKindIsToldByDecodingTheHeader) {
  const struct {
    std::string what, bytes;
    std::optional<std::string> format;
  } cases[] = {
      {"png", picture_bytes(40, 30, "png"), "png"},
      {"jpeg", picture_bytes(40, 30, "jpg"), "jpeg"},
      {"gif", picture_bytes(40, 30, "gif"), "gif"},
      {"webp", picture_bytes(40, 30, "webp"), "webp"},
      {"text", "plain text, not an image", std::nullopt},
      {"svg", "<svg xmlns='http://www.w3.org/2000/svg' width='9' height='9'><script/></svg>",
       std::nullopt},
      {"png signature only", std::string("\x89PNG\r\n\x1a\n", 8) + "rest", std::nullopt},
      {"empty", "", std::nullopt},
  };
  // A missing value on one side only ends the test at once, since the lines below dereference
  // both. Rows that are rightly refused have no size to check and are skipped.
  for (const auto& c : cases) {
    const std::optional<Picture> p = Picture::read(c.bytes);
    ASSERT_EQ(p.has_value(), c.format.has_value()) << c.what;
    if (!p) continue;
    EXPECT_EQ(p->format(), *c.format) << c.what;
    EXPECT_EQ(p->width(), 40) << c.what;
    EXPECT_EQ(p->height(), 30) << c.what;
  }
}

TEST(Picture, AHugeClaimIsKnownFromTheHeaderAlone) {
  // Ten billion pixels would need 30 GB decoded; the header says so first.
  const std::optional<Picture> p = Picture::read(png_header_only(100000, 100000));
  ASSERT_TRUE(p);
  // 100000 times 100000 is beyond a 32-bit int, which ends near 2.1 billion, so the product has to
  // be taken in 64 bits.
  EXPECT_EQ(p->pixels(), 10'000'000'000LL);
}

TEST(Picture, NoWrittenFileCarriesTheGpsPosition) {
  const std::string original = jpeg_with_gps(1400, 700);
  // Without these two checks on the input, the searches for metadata below would also pass on a
  // picture that never had any.
  ASSERT_TRUE(store::has_metadata(original)) << "the test picture carries its EXIF block";
  ASSERT_NE(original.find("Exif"), std::string::npos);
  TempDir dir;
  const std::optional<Picture> p = Picture::read(original);
  ASSERT_TRUE(p);
  const store::FileStore files;
  const store::media::Item item = store::write_picture(files, *p, dir.path(), "img/", "a.jpg");
  // 1400 is wider than all three copy widths, so each of them is written and gets checked. The
  // file under the original's own name is checked too: it must not hold the uploaded bytes as they
  // came.
  EXPECT_EQ(item.widths, (std::vector<int>{320, 640, 1280}));
  for (const char* name : {"a.jpg", "a-w320.jpg", "a-w640.jpg", "a-w1280.jpg"}) {
    const std::string written = read_file(dir.path() / name);
    EXPECT_FALSE(store::has_metadata(written)) << name;
    EXPECT_EQ(written.find("Exif"), std::string::npos) << name;
    // An empty or broken file would have no metadata either, so each one must still read as a
    // picture.
    EXPECT_TRUE(Picture::read(written)) << name;
  }
}

// The comparison is strict: a picture 321 wide gets a copy of 320, one exactly 320 wide gets none,
// and one of 1280 stops at 640.
TEST(Picture, CopiesAreMadeOnlyNarrowerThanTheOriginal) {
  const struct {
    int width, height;
    std::vector<int> widths;
  } cases[] = {
      {1600, 900, {320, 640, 1280}},
      {1280, 720, {320, 640}},
      {700, 700, {320, 640}},
      {321, 100, {320}},
      {320, 200, {}},
      {20, 10, {}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::optional<Picture> p = Picture::read(picture_bytes(c.width, c.height, "png"));
    ASSERT_TRUE(p);
    const store::media::Item item =
        store::write_picture(store::FileStore(), *p, dir.path(), "img/", "p.png");
    EXPECT_EQ(item.widths, c.widths) << c.width;
    EXPECT_EQ(item.width, c.width);
    EXPECT_EQ(item.height, c.height);
    // The prefix goes into the recorded path only; the files themselves lie directly in the
    // directory, as the reads below show.
    EXPECT_EQ(item.path, "img/p.png");
    EXPECT_EQ(item.format, "image/png");
    for (const int w : c.widths) {
      const std::optional<Picture> copy =
          Picture::read(read_file(dir.path() / store::media::derived_name("p.png", w)));
      ASSERT_TRUE(copy) << w;
      EXPECT_EQ(copy->width(), w);
      // The expected height is an integer division, so one pixel of rounding is allowed: 321 by
      // 100 at width 320 gives 99.69, which counts as 99 here and may be written as 100.
      EXPECT_NEAR(copy->height(), c.height * w / c.width, 1) << w;
    }
  }
}

}  // namespace
}  // namespace orvo::testing
