/*
 * Pins down what local_return_path lets through: a path of this site that opens with one slash
 * comes back unchanged, while a second slash, a backslash, a blank, a control or non-ASCII
 * character, or a scheme gives an empty optional.
 */
#include "host/site_pages.h"

#include <gtest/gtest.h>

namespace orvo::host {
namespace {

TEST(LocalReturnPath, OnlyAPathOfThisSitePasses) {
  const struct {
    const char* given;
    bool local;
  } cases[] = {
      {"/admin/news/NewsManage.asp?CategoryID=1%2C2&Page=2", true},
      {"/admin/base/menu.asp", true},
      {"/", true},
      {"", false},
      {"admin/base/menu.asp", false},
      {"//evil.example/x", false},
      {"/\\evil.example/x", false},
      {"/admin\\..\\x", false},
      {"http://evil.example/", false},
      {"https:evil.example", false},
      {"javascript:alert(1)", false},
      {"/admin/x\r\nSet-Cookie: a=b", false},
      {"/admin/x y", false},
      {"/admin/\x7f", false},
      {"/admin/新闻", false},
  };
  for (const auto& c : cases) EXPECT_EQ(local_return_path(c.given).has_value(), c.local) << c.given;
  // These 2001 characters are all acceptable ones, so only the length can have the path refused.
  EXPECT_FALSE(local_return_path("/" + std::string(2000, 'a')).has_value());
  EXPECT_EQ(local_return_path("/a?b=1"), "/a?b=1");
}

}  // namespace
}  // namespace orvo::host
