/*
 * Checks that language codes in mixed case, with underscores or as older names become proper tags,
 * and that a code that can't be read as one gives "en".
 */
#include "base/language_tag.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

// One overlong part spoils the whole code: "en-US-toolongsubtag" gives "en" and not "en-US".
TEST(LanguageTag, SiteLanguageCodesBecomeTags) {
  const struct {
    const char* code;
    const char* tag;
  } cases[] = {
      {"en", "en"},
      {"zh-CN", "zh-CN"},
      {"zh_cn", "zh-CN"},
      {"EN-us", "en-US"},
      {"zh-hant-tw", "zh-Hant-TW"},
      {"pt_BR", "pt-BR"},
      {"Chinese", "zh-CN"},
      {"gb2312", "zh-CN"},
      {"big5", "zh-TW"},
      {"english", "en"},
      {" fr ", "fr"},
      {"", "en"},
      {"e", "en"},
      {"toolong", "en"},
      {"en-", "en"},
      {"en-US-toolongsubtag", "en"},
      {"1234", "en"},
      {"en\"><x", "en"},
  };
  for (const auto& c : cases) EXPECT_EQ(language_tag(c.code), c.tag) << c.code;
}

}  // namespace
}  // namespace orvo
