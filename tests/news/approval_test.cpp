// Only a holder of the approval key ("news|auditing") stores an article as
// approved by ticking the form's box; a change keeps the approval as it was.
#include <gtest/gtest.h>

#include "news/news_site.h"

namespace orvo::testing {
namespace {

class ApprovalTest : public NewsSite {};

TEST_F(ApprovalTest, ATickedBoxApprovesANewArticleOnlyForAHolderOfTheKey) {
  const struct {
    const char* user;
    bool approved;
  } cases[] = {{"writer", false}, {"approver", true}, {"admin", true}};
  int second = 0;
  for (const auto& c : cases) {
    // Each round moves the clock on a second, so the three articles are not stored at the same
    // moment.
    clock.set(LocalTime{2004, 3, 5, 11, 0, second++});
    httplib::Params form = article("ADD", c.user, "body");
    form.emplace("Auditing", "Yes");
    const std::string page = post(c.user, form);
    // The page reports success to the writer too: without the key the article is still stored,
    // only unapproved.
    EXPECT_NE(page.find("The article has been added."), std::string::npos) << c.user << page;
    const store::Value stored =
        db.query("SELECT Auditing FROM News WHERE Title = ?", {c.user}).field("Auditing");
    EXPECT_EQ(stored.truth(), c.approved) << c.user;
  }
}

TEST_F(ApprovalTest, AChangeKeepsTheApprovalAsItWasWhateverTheBoxSays) {
  const std::string waiting = add("writer", "Waiting", "body");
  clock.set(LocalTime{2004, 3, 5, 11, 0, 0});
  const std::string approved = add("writer", "Approved", "body");
  db.execute("UPDATE News SET Auditing = -1 WHERE NewsID = ?", {approved});
  // The pairs are crossed: the waiting article is sent a ticked box and the approved one an empty
  // value, so a change that followed the box would fail both ways.
  for (const auto& [id, box, expected] :
       {std::tuple{waiting, "Yes", false}, std::tuple{approved, "", true}}) {
    httplib::Params form = change(id, "Changed", "changed body");
    form.emplace("Auditing", box);
    // The writer holds no approval key, yet his change of an approved article does not withdraw
    // it.
    EXPECT_NE(post("writer", form).find("has been changed"), std::string::npos);
    EXPECT_EQ(stored(id, "Auditing").truth(), expected) << id;
  }
}

}  // namespace
}  // namespace orvo::testing
