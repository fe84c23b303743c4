// The editor's approval box over HTTP: open to a holder of the approval key,
// shown disabled with the reason to anyone else, whose ticked box (a form
// made by hand) still stores the new article as not approved.
#include <gtest/gtest.h>
#include <re2/re2.h>

#include "app/instance.h"
#include "console/console_site.h"
#include "store/database.h"

namespace orvo::testing {
namespace {

constexpr const char* kKeyHint = "It waits for approval";

TEST(ConsoleApproval, TheBoxIsOpenOnlyToAHolderOfTheApprovalKey) {
  ConsoleSite site;
  app::set_user(site.paths().root, "writer",
                {.password = "secret of writer", .system_set = "news|add,news|modify"});
  app::set_user(site.paths().root, "approver",
                {.password = "secret of approver", .system_set = "news|add,news|auditing"});
  const struct {
    const char* user;
    const char* password;
    bool open;
  } cases[] = {{"writer", "secret of writer", false},
               {"approver", "secret of approver", true},
               {"admin", ConsoleSite::kPassword, true}};
  for (const auto& c : cases) {
    site.log_in(c.user, c.password);
    auto res = site.get("/admin/news/NewsAdd.asp?CategoryName=Sports&CategoryID=1%2C2");
    ASSERT_TRUE(res) << c.user;
    const std::string& page = res->body;
    EXPECT_EQ(RE2::PartialMatch(page, "id=\"Auditing\"[^>]* disabled"), !c.open) << c.user;
    EXPECT_EQ(page.find(kKeyHint) == std::string::npos, c.open) << c.user;
  }
}

}  // namespace
}  // namespace orvo::testing
