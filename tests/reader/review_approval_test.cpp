// Reviews held for approval, over HTTP: with the setting on, a reader's
// review is stored but shown and counted nowhere until an administrator
// approves it on the console's reviews page, one by its row's button or
// several ticked; then it shows on the article's review pages, numbered
// onto them in posting order.
#include <gtest/gtest.h>

#include "console/console_site.h"
#include "reader/reader_site.h"

namespace orvo::testing {
namespace {

constexpr const char* kReviews = "/admin/news/ReviewManage.asp";
constexpr const char* kPage1 = "/news/20261201/qx-091500-1.htm";
constexpr const char* kPage2 = "/news/20261201/qx-091500-2.htm";

class ReviewApprovalTest : public ::testing::Test {
 protected:
  ReviewApprovalTest() { site.db().execute("UPDATE Config SET ReviewCount = 2"); }

  httplib::Result send(int second, const std::string& content) {
    site.clock().set({2026, 12, 20, 10, 0, second});
    return site.post("/add-review.asp",
                     {{"NewsID", "1"}, {"ReviewName", "Ann"}, {"ReviewContent", content}});
  }
  std::string id_of(const std::string& content) {
    return site.db()
        .query("SELECT ReviewID FROM Review WHERE ReviewContent = ?", {content})
        .field(0)
        .text();
  }
  std::string count() { return site.get("/ReviewCount.asp?NewsID=1")->body; }
  std::string page(const char* path) {
    const auto res = site.get(path);
    return res && res->status == 200 ? res->body : "";
  }
  httplib::Result console_post(httplib::Params fields) {
    const auto form = site.get(kReviews);
    fields.emplace("FormToken", field_value(form->body, "FormToken").value_or(""));
    return site.post(kReviews, fields);
  }

  ReaderSite site;
};

TEST_F(ReviewApprovalTest, HeldReviewsShowOnlyOnceApprovedInTheConsole) {
  // Off by default: the review shows at once.
  ASSERT_EQ(send(1, "first, shown at once")->status, 303);
  site.db().execute("UPDATE Config SET ReviewAudit = -1");
  for (int i : {2, 3}) {
    const auto held = send(i, "held " + std::to_string(i));
    ASSERT_EQ(held->status, 200) << held->body;
    EXPECT_NE(held->body.find("once it is approved"), std::string::npos);
  }
  EXPECT_EQ(page(kPage1).find("held"), std::string::npos);
  EXPECT_NE(page(kPage1).find("(1)"), std::string::npos);
  EXPECT_EQ(count(), "document.write(\"1\");\n");

  site.log_in();
  const auto waiting = site.get(std::string(kReviews) + "?Show=waiting");
  ASSERT_EQ(waiting->status, 200);
  EXPECT_EQ(waiting->body.find("first, shown at once"), std::string::npos);
  EXPECT_TRUE(has_id(waiting->body, "waiting-" + id_of("held 2")));
  EXPECT_TRUE(has_id(waiting->body, "approve-review-" + id_of("held 3")));
  const auto all = site.get(kReviews);
  EXPECT_NE(all->body.find("first, shown at once"), std::string::npos);
  EXPECT_FALSE(has_id(all->body, "approve-review-" + id_of("first, shown at once")));

  // The later one first, by its row's button: it joins page 1.
  const auto one = console_post({{"action", "approve-" + id_of("held 3")}});
  ASSERT_EQ(one->status, 200) << one->body;
  EXPECT_NE(one->body.find("Reviews approved: 1."), std::string::npos);
  EXPECT_NE(page(kPage1).find("held 3"), std::string::npos);
  EXPECT_EQ(page(kPage1).find("held 2"), std::string::npos);
  EXPECT_EQ(count(), "document.write(\"2\");\n");

  // Ticked, with one approved already: the earlier takes its place on page 1.
  const auto ticked = console_post(
      {{"action", "approve"}, {"ReviewID", id_of("held 2")}, {"ReviewID", id_of("held 3")}});
  ASSERT_EQ(ticked->status, 200) << ticked->body;
  EXPECT_NE(ticked->body.find("Reviews approved: 1."), std::string::npos);
  EXPECT_NE(page(kPage1).find("held 2"), std::string::npos);
  EXPECT_EQ(page(kPage1).find("held 3"), std::string::npos);
  EXPECT_NE(page(kPage2).find("held 3"), std::string::npos);
  EXPECT_NE(page(kPage2).find("(3)"), std::string::npos);
  EXPECT_EQ(count(), "document.write(\"3\");\n");
  EXPECT_FALSE(has_id(site.get(std::string(kReviews) + "?Show=waiting")->body,
                      "waiting-" + id_of("held 2")));

  // Off again: a review lands after the approved ones.
  site.db().execute("UPDATE Config SET ReviewAudit = 0");
  const auto shown = send(4, "fourth");
  ASSERT_EQ(shown->status, 303);
  EXPECT_EQ(path_of(shown->get_header_value("Location")), kPage2);
  EXPECT_NE(page(kPage2).find("fourth"), std::string::npos);
}

TEST_F(ReviewApprovalTest, HeldReviewsTakeNoPlaceOnThePages) {
  site.db().execute("UPDATE Config SET ReviewAudit = -1");
  ASSERT_EQ(send(1, "held 1")->status, 200);
  ASSERT_EQ(send(2, "held 2")->status, 200);
  site.db().execute("UPDATE Config SET ReviewAudit = 0");
  for (int i : {3, 4}) {
    const auto shown = send(i, "shown " + std::to_string(i));
    ASSERT_EQ(shown->status, 303);
    EXPECT_EQ(path_of(shown->get_header_value("Location")), kPage1) << i;
  }
  const std::string first = page(kPage1);
  EXPECT_NE(first.find("shown 4"), std::string::npos);
  EXPECT_EQ(first.find("held"), std::string::npos);
  EXPECT_NE(first.find("(2)"), std::string::npos);
}

}  // namespace
}  // namespace orvo::testing
