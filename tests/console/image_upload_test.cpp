/*
 * Follows an uploaded picture from its first bytes to its place in the site. image_extension
 * guesses the kind from the signature; store_image then applies the limits, writes the file and
 * its smaller copies below the configured folder, and lists it in the media library. The tests set
 * folder and pixel limit in the Config row, so each call works with the latest UPDATE.
 */
#include "console/articles/image_upload.h"

#include <gtest/gtest.h>

#include "store/image_file.h"
#include "store/media.h"
#include "support/picture_bytes.h"
#include "support/site_fixture.h"

namespace orvo::console {
namespace {

// Carries a PNG signature but no PNG data: enough for image_extension, yet store_image must refuse
// it.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "rest of the image";

TEST(ImageUpload, TheFirstBytesTellTheKind) {
  // The RIFF rows give their length of 16 because the bytes contain zeros, at which a plain
  // literal would end. RIFF alone is not enough: WEBP at offset 8 makes it an image, WAVE does
  // not. A signature cut short, as in the "\x89PN" row, counts as no image.
  const struct {
    std::string bytes;
    std::optional<std::string> ext;
  } cases[] = {
      {kPng, "png"},
      {"\xFF\xD8\xFF\xE0 jfif", "jpg"},
      {"GIF89a....", "gif"},
      {"GIF87a....", "gif"},
      {std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), "webp"},
      {std::string("RIFF\x10\0\0\0WAVEfmt ", 16), std::nullopt},
      {"<svg xmlns='http://www.w3.org/2000/svg'><script/></svg>", std::nullopt},
      {"<html>", std::nullopt},
      {"\x89PN", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(image_extension(c.bytes), c.ext) << c.bytes;
}

class StoreImageTest : public ::testing::Test {
 protected:
  // The fixed time and user show up again in the expected file name, UploadedAt and UploadedBy.
  // The default limit is 1 MiB.
  StoredImage store(std::string_view bytes, std::size_t limit = 1u << 20) {
    return store_image(site.db(), site.root(), bytes, limit, LocalTime{2024, 5, 6, 7, 8, 9}, "ann");
  }
  testing::SiteFixture site;
  // 8 x 6 is 48 pixels, the number the MediaPixelLimit checks below are built around.
  const std::string picture = testing::picture_bytes(8, 6);
};

TEST_F(StoreImageTest, AnImageGoesUnderAFreshNameIntoTheImageFolder) {
  // The blanks around the folder are deliberate: the address must start without them.
  site.db().execute("UPDATE Config SET RemoteImageSavePath = ' UploadFiles/editor '");
  const StoredImage a = store(picture);
  // The same bytes stored twice give two addresses and two library rows; nothing is merged by
  // content.
  const StoredImage b = store(picture);
  ASSERT_EQ(a.problem, StoredImage::Problem::kNone);
  EXPECT_TRUE(a.address.starts_with("UploadFiles/editor/up_20240506_")) << a.address;
  EXPECT_TRUE(a.address.ends_with(".png")) << a.address;
  EXPECT_NE(a.address, b.address);
  const auto stored = store::Picture::read(testing::read_file(site.root() / a.address));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->width(), 8);
  // Each in the library, as its uploader stored it.
  store::Cursor row = store::media::one(site.db(), a.media_id);
  ASSERT_FALSE(row.eof());
  EXPECT_EQ(row.field("Path").text(), a.address);
  EXPECT_EQ(row.field("UploadedBy").text(), "ann");
  EXPECT_EQ(row.field("UploadedAt").text(), "2024-05-06 07:08:09");
  EXPECT_EQ(row.field("Width").integer(), 8);
  EXPECT_EQ(row.field("Height").integer(), 6);
  EXPECT_EQ(row.field("Format").text(), "image/png");
  EXPECT_EQ(row.field("Origin").text(), "upload");
  EXPECT_EQ(store::media::count(site.db()).field(0).integer(), 2);
}

TEST_F(StoreImageTest, AnUploadedPhotoLosesItsPositionAndGainsItsCopies) {
  site.db().execute("UPDATE Config SET RemoteImageSavePath = 'img'");
  const StoredImage a = store(testing::jpeg_with_gps(1000, 750));
  ASSERT_EQ(a.problem, StoredImage::Problem::kNone);
  EXPECT_TRUE(a.address.ends_with(".jpg")) << a.address;
  const std::filesystem::path original = site.root() / a.address;
  const std::string name = original.filename().string();
  // The original is in this list too, so the metadata must be gone from the stored upload itself
  // and not just from the copies.
  for (const std::string& file :
       {name, store::media::derived_name(name, 320), store::media::derived_name(name, 640)}) {
    const std::string bytes = testing::read_file(original.parent_path() / file);
    EXPECT_FALSE(store::has_metadata(bytes)) << file;
    EXPECT_EQ(bytes.find("Exif"), std::string::npos) << file;
  }
  // The photo is 1000 pixels wide, so copies of 320 and 640 are made but none of 1280, and Widths
  // lists just those two.
  EXPECT_FALSE(
      std::filesystem::exists(original.parent_path() / store::media::derived_name(name, 1280)));
  EXPECT_EQ(store::media::one(site.db(), a.media_id).field("Widths").text(), "320,640");
}

TEST_F(StoreImageTest, WhatIsNotTakenStoresNothing) {
  using Problem = StoredImage::Problem;
  site.db().execute("UPDATE Config SET RemoteImageSavePath = 'img'");
  EXPECT_EQ(store("").problem, Problem::kNoFile);
  EXPECT_EQ(store("plain text, not an image").problem, Problem::kNotImage);
  EXPECT_EQ(store(kPng).problem, Problem::kNotImage) << "a PNG's first bytes, no PNG";
  const std::string jpeg = testing::picture_bytes(64, 64, "jpg");
  // The header of the cut JPEG is still there, so reading the size alone would accept it; the
  // pixel data has to be checked as well.
  EXPECT_EQ(store(jpeg.substr(0, jpeg.size() / 3)).problem, Problem::kNotImage)
      << "a header with a third of its pixels";
  // One byte under the picture's size refuses it, and a limit of exactly its size is accepted
  // further down, so the byte limit is inclusive.
  EXPECT_EQ(store(picture, picture.size() - 1).problem, Problem::kTooLarge);
  // 10000 x 10000 claimed in a few bytes: refused from the header, nothing decoded.
  EXPECT_EQ(store(testing::png_header_only(10000, 10000)).problem, Problem::kTooManyPixels);
  // The pixel limit is inclusive too: 48 pixels fail at 47 and pass at 48.
  site.db().execute("UPDATE Config SET MediaPixelLimit = 47");
  EXPECT_EQ(store(picture).problem, Problem::kTooManyPixels);
  site.db().execute("UPDATE Config SET MediaPixelLimit = 48");
  EXPECT_EQ(store(picture, picture.size()).problem, Problem::kNone);
  EXPECT_EQ(store::media::count(site.db()).field(0).integer(), 1)
      << "only the stored one is listed";
  // The same picture was stored a moment ago, so only the folder can be the cause here: blank,
  // climbing out with "..", absolute, or with an empty part.
  for (const char* folder : {"", "  ", "../outside", "img/../..", "/abs", "a//b"}) {
    site.db().execute("UPDATE Config SET RemoteImageSavePath = ?", {folder});
    EXPECT_EQ(store(picture).problem, Problem::kNoFolder) << folder;
  }
  EXPECT_FALSE(std::filesystem::exists(site.root().parent_path() / "outside"));
  // Rounds up to whole megabytes: 5 MiB gives 5, and a single byte more gives 6.
  EXPECT_EQ(megabytes(5u << 20), "5");
  EXPECT_EQ(megabytes((5u << 20) + 1), "6");
}

}  // namespace
}  // namespace orvo::console
