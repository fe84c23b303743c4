#include "console/articles/image_upload.h"

#include <gtest/gtest.h>

#include "support/site_fixture.h"

namespace orvo::console {
namespace {

const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "rest of the image";

TEST(ImageUpload, TheFirstBytesTellTheKind) {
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
  StoredImage store(std::string_view bytes, std::size_t limit = 1000) {
    return store_image(site.db(), site.root(), bytes, limit, LocalTime{2024, 5, 6, 7, 8, 9});
  }
  testing::SiteFixture site;
};

TEST_F(StoreImageTest, AnImageGoesUnderAFreshNameIntoTheImageFolder) {
  site.db().execute("UPDATE Config SET RemoteImageSavePath = ' UploadFiles/editor '");
  const StoredImage a = store(kPng);
  const StoredImage b = store(kPng);
  ASSERT_EQ(a.problem, StoredImage::Problem::kNone);
  EXPECT_TRUE(a.address.starts_with("UploadFiles/editor/up_20240506_")) << a.address;
  EXPECT_TRUE(a.address.ends_with(".png")) << a.address;
  EXPECT_NE(a.address, b.address);
  EXPECT_EQ(testing::read_file(site.root() / a.address), kPng);
}

TEST_F(StoreImageTest, WhatIsNotTakenStoresNothing) {
  using Problem = StoredImage::Problem;
  site.db().execute("UPDATE Config SET RemoteImageSavePath = 'img'");
  EXPECT_EQ(store("").problem, Problem::kNoFile);
  EXPECT_EQ(store("plain text, not an image").problem, Problem::kNotImage);
  EXPECT_EQ(store(kPng, kPng.size() - 1).problem, Problem::kTooLarge);
  EXPECT_EQ(store(kPng, kPng.size()).problem, Problem::kNone);
  for (const char* folder : {"", "  ", "../outside", "img/../..", "/abs", "a//b"}) {
    site.db().execute("UPDATE Config SET RemoteImageSavePath = ?", {folder});
    EXPECT_EQ(store(kPng).problem, Problem::kNoFolder) << folder;
  }
  EXPECT_FALSE(std::filesystem::exists(site.root().parent_path() / "outside"));
  EXPECT_EQ(megabytes(5u << 20), "5");
  EXPECT_EQ(megabytes((5u << 20) + 1), "6");
}

}  // namespace
}  // namespace orvo::console
