// The reviews page over HTTP: the latest reviews of the site and those of
// one article, readers' text escaped; deleting several at once or one by
// its row's button, in one transaction, with the review pages written anew
// and the reviews left numbered onto them again; a form acts once; only
// administrators reach the page.
#include <gtest/gtest.h>

#include <filesystem>

#include "console/console_site.h"
#include "store/database.h"
#include "store/password.h"

namespace orvo::testing {
namespace {

constexpr const char* kPage = "/admin/news/ReviewManage.asp";

// Both articles exist before a test starts, one in the top category and one in its subcategory, so
// a test can check that work on the reviews of one leaves the other alone.
class ConsoleReviewsTest : public ::testing::Test {
 protected:
  // The database is opened from the site's path in the initialiser list, which works because site
  // is declared before db and so is constructed first.
  ConsoleReviewsTest() : db(store::Database::open(site.paths().db)) {
    site.log_in();
    first = site.add_article("1", "Harbour", "2024-01-01 10:00:00", true);
    second = site.add_article("1,2", "Match", "2024-01-02 10:00:00", true);
  }

  // The row goes straight into the table, so no review page is written for it and the caller
  // decides which page number it bears. The id is returned as text, ready to be used as a form
  // value.
  std::string add_review(long long news_id, const std::string& name, const std::string& text,
                         const std::string& date, long page = 1) {
    return db
        .query(
            "INSERT INTO Review (NewsID, PageNo, ReviewName, IP, InputDate, ReviewContent) "
            "VALUES (?, ?, ?, '10.0.0.1', ?, ?) RETURNING ReviewID",
            {std::to_string(news_id), static_cast<std::int64_t>(page), name, date, text})
        .field(0)
        .text();
  }
  long long reviews() { return db.query("SELECT COUNT(*) FROM Review").field(0).integer(); }
  // Loads the page and takes the token out of its form, or gives an empty string if either step
  // fails. A token is good for one action, so tests call this anew for each post that should
  // succeed.
  std::string token(const std::string& target = kPage) {
    auto res = site.get(target);
    return res ? field_value(res->body, "FormToken").value_or("") : "";
  }
  // For example, news, 2 and f1 give news/20240101/qx-f1-2.htm below the site root. The day folder
  // is the same for both articles, although the second is dated a day later.
  std::filesystem::path review_page(const char* folder, int n, const char* file) {
    return site.paths().site_root / folder / "20240101" /
           ("qx-" + std::string(file) + "-" + std::to_string(n) + ".htm");
  }

  // Declaration order matters: site has to exist before db can open its file, and db is closed
  // before site is taken down.
  ConsoleSite site;
  store::Database db;
  long long first = 0, second = 0;
};

TEST_F(ConsoleReviewsTest, TheLatestOfTheSiteAndThoseOfOneArticleWithReadersTextEscaped) {
  add_review(first, "Ann", "Nice <script>alert(1)</script>", "2024-02-01 09:00:00");
  // This review is the later of the two and is inserted second, so it has to stand above the other
  // in the list. Its name holds markup to show that names are escaped as well as texts.
  const std::string late = add_review(second, "Bob <b>", "Goal!", "2024-02-02 09:00:00");
  auto all = site.get(kPage);
  ASSERT_TRUE(all);
  ASSERT_EQ(all->status, 200);
  const std::string& page = all->body;
  EXPECT_EQ(page.find("<script>alert"), std::string::npos);
  EXPECT_NE(page.find("Nice &lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(page.find("Bob &lt;b&gt;"), std::string::npos);
  // Newest first, each row with its article's reviews and its public review page.
  EXPECT_LT(page.find("id=\"review-" + late + "\""), page.find("Nice &lt;"));
  EXPECT_NE(page.find("href=\"/admin/news/ReviewManage.asp?NewsID=" + std::to_string(second)),
            std::string::npos);
  EXPECT_NE(page.find("/news/sports/20240101/qx-f2-1.htm\""), std::string::npos);
  EXPECT_NE(page.find("id=\"nav-reviews\""), std::string::npos);

  // With NewsID the list is narrowed to that article: its title appears and the text of the other
  // article's review does not.
  auto one = site.get(std::string(kPage) + "?NewsID=" + std::to_string(first));
  ASSERT_TRUE(one);
  EXPECT_TRUE(has_id(one->body, "all-reviews"));
  EXPECT_NE(one->body.find("Harbour"), std::string::npos);
  EXPECT_EQ(one->body.find("Goal!"), std::string::npos);
  // The article list links each article's count here.
  auto list = site.get("/admin/news/NewsManage.asp?CategoryName=News&CategoryID=1");
  ASSERT_TRUE(list);
  EXPECT_NE(list->body.find("href=\"/admin/news/ReviewManage.asp?NewsID=" + std::to_string(first) +
                            "\" id=\"reviews-" + std::to_string(first) + "\">1<"),
            std::string::npos);
}

TEST_F(ConsoleReviewsTest, ThePageIsPaged) {
  // The dates are all equal, so the order among these rows has to follow from something else, here
  // the later insertion first. With fifty to a page, R54 to R5 fill page 1 and R4 to R0 are left
  // for page 2.
  for (int i = 0; i < 55; ++i)
    add_review(first, "R" + std::to_string(i), "text " + std::to_string(i), "2024-02-01 09:00:00");
  auto one = site.get(kPage);
  ASSERT_TRUE(one);
  EXPECT_NE(one->body.find(">R54<"), std::string::npos);
  // The angle brackets around the name keep R4 from matching R40 to R49, which do stand on this
  // page.
  EXPECT_EQ(one->body.find(">R4<"), std::string::npos);
  EXPECT_TRUE(has_id(one->body, "page-2"));
  auto two = site.get(std::string(kPage) + "?Page=2");
  ASSERT_TRUE(two);
  EXPECT_NE(two->body.find(">R4<"), std::string::npos);
  EXPECT_EQ(two->body.find(">R5<"), std::string::npos);
}

TEST_F(ConsoleReviewsTest, DeletingRewritesTheReviewPagesWithTheRestNumberedAgain) {
  // Two reviews to a page puts A1 and A2 on page 1 and A3 on page 2, so deleting A1 has to move A3
  // up and leave page 2 empty.
  db.execute("UPDATE Config SET ReviewCount = 2");
  const std::string a1 = add_review(first, "A1", "first one", "2024-02-01 09:00:00", 1);
  const std::string a2 = add_review(first, "A2", "second one", "2024-02-02 09:00:00", 1);
  const std::string a3 = add_review(first, "A3", "third one", "2024-02-03 09:00:00", 2);
  const std::string b1 = add_review(second, "B1", "match review", "2024-02-04 09:00:00", 1);
  const std::string keep = add_review(second, "B2", "kept review", "2024-02-05 09:00:00", 1);
  std::filesystem::create_directories(review_page("news", 2, "f1").parent_path());
  // The second page is written by hand, since rows inserted directly produce no files. Without it,
  // the later check that the file is gone would prove nothing.
  write_file(review_page("news", 2, "f1"), "old page 2 with third one");

  // ReviewID is sent once per ticked row. The value that is not an id is passed over without
  // spoiling the rest, so the count reported is 2 and three of the five reviews remain.
  auto res = site.post(kPage, {{"FormToken", token()},
                               {"action", "delete"},
                               {"ReviewID", a1},
                               {"ReviewID", b1},
                               {"ReviewID", "not-an-id"}});
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200) << res->body;
  EXPECT_NE(res->body.find("Reviews deleted: 2."), std::string::npos);
  EXPECT_EQ(reviews(), 3);
  // A2 and A3 fit on page 1 now; page 2 is gone.
  EXPECT_EQ(db.query("SELECT PageNo FROM Review WHERE ReviewID = ?", {a3}).field(0).integer(), 1);
  const std::string page1 = read_file(review_page("news", 1, "f1"));
  EXPECT_NE(page1.find("third one"), std::string::npos);
  EXPECT_NE(page1.find("second one"), std::string::npos);
  EXPECT_EQ(page1.find("first one"), std::string::npos);
  EXPECT_NE(page1.find("(2)"), std::string::npos);  // the review count
  EXPECT_FALSE(std::filesystem::exists(review_page("news", 2, "f1")));
  const std::string sports = read_file(review_page("news/sports", 1, "f2"));
  EXPECT_NE(sports.find("kept review"), std::string::npos);
  EXPECT_EQ(sports.find("match review"), std::string::npos);

  // One row's own button deletes that review alone.
  auto row = site.post(kPage, {{"FormToken", token()}, {"action", "delete-" + keep}});
  ASSERT_TRUE(row);
  EXPECT_EQ(row->status, 200);
  EXPECT_EQ(reviews(), 2);
  EXPECT_EQ(read_file(review_page("news/sports", 1, "f2")).find("kept review"), std::string::npos);
  // An article whose last review is deleted keeps its first review page, rewritten with a count of
  // zero, whereas a surplus second page is removed.
  EXPECT_NE(read_file(review_page("news/sports", 1, "f2")).find("(0)"), std::string::npos);
  (void)a2;
}

TEST_F(ConsoleReviewsTest, AFormActsOnceAndAnUnknownOneNotAtAll) {
  const std::string a = add_review(first, "A", "one", "2024-02-01 09:00:00");
  const std::string b = add_review(first, "B", "two", "2024-02-02 09:00:00");
  // Fetched once and kept, so that the second post repeats a token already used. It names a
  // different review, which makes a second deletion visible in the count.
  const std::string form_token = token();
  auto once = site.post(kPage, {{"FormToken", form_token}, {"action", "delete"}, {"ReviewID", a}});
  ASSERT_TRUE(once);
  EXPECT_EQ(once->status, 200);
  auto again = site.post(kPage, {{"FormToken", form_token}, {"action", "delete"}, {"ReviewID", b}});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 200);
  EXPECT_NE(again->body.find("sent already"), std::string::npos);
  auto unknown =
      site.post(kPage, {{"FormToken", "made-up"}, {"action", "delete"}, {"ReviewID", b}});
  ASSERT_TRUE(unknown);
  // A token the site did not issue is answered as a conflict, while a used one gets a normal page
  // with a notice. A valid token with no review chosen is a bad request. Only the first post
  // deletes, so one of two reviews remains.
  EXPECT_EQ(unknown->status, 409);
  auto none = site.post(kPage, {{"FormToken", token()}, {"action", "delete"}});
  ASSERT_TRUE(none);
  EXPECT_EQ(none->status, 400);
  EXPECT_EQ(reviews(), 1);
}

TEST_F(ConsoleReviewsTest, OnlyAdministratorsReachThePage) {
  const std::string a = add_review(first, "A", "one", "2024-02-01 09:00:00");
  // Taken while the administrator is still logged in, since the other user cannot load the form.
  // The later post thus carries a token the site did issue.
  const std::string form_token = token();
  // The keys include ones ending in del but Purview is empty: keys alone do not open this page.
  db.execute(
      "INSERT INTO UserManage (UserName, UserPassword, Purview, SystemSet) "
      "VALUES ('ed', ?, '', 'news|add,news|he|del,news|del')",
      {store::hash_password("password of ed")});
  site.log_in("ed", "password of ed");
  auto page = site.get(kPage);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 403);
  // The search is for the bare letters of the review's text, so the refusal page must not contain
  // them even inside a longer word.
  EXPECT_EQ(page->body.find("one"), std::string::npos);
  auto post = site.post(kPage, {{"FormToken", form_token}, {"action", "delete"}, {"ReviewID", a}});
  ASSERT_TRUE(post);
  EXPECT_EQ(post->status, 403);
  EXPECT_EQ(reviews(), 1);
}

}  // namespace
}  // namespace orvo::testing
