/*
 * Checks which permission keys a user holds and what happens when one is lacking.
 * holds_permission() only decides; chkpermission() takes the user from the context, and on a
 * refusal writes the failure box and ends the request by an exception.
 */
#include "front/permission.h"

#include <gtest/gtest.h>

#include "front/error_handler.h"
#include "front/lang.h"
#include "support/site_fixture.h"

namespace orvo::front {
namespace {

using orvo::testing::SiteFixture;

// The class "Admin", in that exact case, holds every key tried here. Otherwise the key is searched
// for as a plain piece of text: "xxnews|auditingyy" holds "news|auditing", but "news|he|modify"
// does not contain "news|modify".
TEST(Permission, HeldKeys) {
  const struct {
    const char* user_class;
    const char* permissions;
    const char* key;
    bool held;
  } cases[] = {
      {"Admin", "", "news|he|del", true},
      {"Admin", "news|add", "specialty|delspecialty", true},
      {"admin", "", "news|add", false},
      {"IUser", "news|add", "news|add", true},
      {"", "news|he|modify", "news|modify", false},
      {"", "news|modify", "news|he|modify", false},
      {"", "news|add,news|modify,news|he|modify", "news|he|modify", true},
      {"", "xxnews|auditingyy", "news|auditing", true},
      {"", "NEWS|ADD", "news|add", false},
      {"", "", "news|add", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(holds_permission(c.user_class, c.permissions, c.key), c.held)
        << c.user_class << " [" << c.permissions << "] " << c.key;
}

TEST(Permission, ARefusalShowsTheReturnBoxAndEndsTheRequest) {
  SiteFixture site;
  auto run = site.request({});
  Context ctx(run->objects());
  ctx.language = "en";
  ctx.user_class = "User";
  ctx.permissions = "news|add";
  EXPECT_NO_THROW(chkpermission(ctx, "news|add"));
  EXPECT_EQ(run->response.body(), "");

  EXPECT_THROW(chkpermission(ctx, "news|del"), EndOfRequest);
  const std::string refused = run->response.body();

  // The expected page is written by succeed() in a second run, so the box markup need not be
  // repeated here.
  auto expected_run = site.request({});
  Context expected(expected_run->objects());
  expected.language = "en";
  succeed(expected, "true", lang(expected, "menu_3"), "", "", "");
  EXPECT_EQ(refused, expected_run->response.body());
  EXPECT_NE(refused.find("<b>You may not do this.</b>"), std::string::npos);
  EXPECT_NE(refused.find("history.back()"), std::string::npos);
}

}  // namespace
}  // namespace orvo::front
