// Language files of an older instance gain the texts this version needs and
// keep their own.
#include "app/language_upgrade.h"

#include <gtest/gtest.h>

#include "publish/language_file.h"
#include "support/site_fixture.h"

namespace orvo::app {
namespace {

using orvo::testing::TempDir;
using orvo::testing::write_file;

// Reads through a new LanguageFile on each call, so the answer can't come from a reading made
// before the file was completed. An absent key gives "(missing)", which the tests compare against.
std::string text_of(const std::filesystem::path& file, const char* key) {
  publish::LanguageFile language;
  return language.text(file, key).value_or("(missing)");
}

TEST(LanguageUpgrade, MissingTextsAreAddedInTheBuiltInWordingAndTheSitesOwnStay) {
  TempDir dir;
  const std::filesystem::path en = dir.path() / "en";
  write_file(en,
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<language code=\"en\">\n<texts>\n"
             "  <NewsSave_News_AddSucceed>Stored &amp; published</NewsSave_News_AddSucceed>\n"
             "</texts>\n</language>\n");
  // The file holds one text of its own, so nearly everything is added. The check is a floor and
  // not an exact count, so texts added later don't break it.
  const int added = complete_language_files(dir.path());
  EXPECT_GT(added, 100);
  EXPECT_EQ(text_of(en, "NewsSave_News_AddSucceed"), "Stored & published");
  EXPECT_NE(text_of(en, "NewsSave_News_Conflict"), "(missing)");
  EXPECT_NE(text_of(en, "console_Publish"), "(missing)");
  EXPECT_EQ(text_of(en, "NewsSave_Pro_Title"), "Result");
  EXPECT_EQ(complete_language_files(dir.path()), 0) << "a complete file is not written again";
}

TEST(LanguageUpgrade, AFileThatIsNotXmlAndALanguageWithoutAFileAreLeftAlone) {
  TempDir dir;
  // Both elements stay open, so an XML parser must reject this. The count of 0 covers it, and no
  // "en" file may appear beside it.
  write_file(dir.path() / "zh-CN", "<language><texts>");
  EXPECT_EQ(complete_language_files(dir.path()), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "en"));
}

}  // namespace
}  // namespace orvo::app
