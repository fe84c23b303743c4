// Reviews sent from article pages over HTTP, as readers send them.
#include "reader/review_post.h"

#include <gtest/gtest.h>
#include <re2/re2.h>

#include "base/text.h"
#include "reader/reader_site.h"

namespace orvo::testing {
namespace {

// Plays a reader's browser against a running site: it loads an article page, takes the form's
// target and article number from the HTML, posts a review and checks the answer, the review pages
// and the Review table. An accepted review is answered with a 303 to the review page that holds
// it, a refused one with an error status and no new row. The tests set the site's clock by hand,
// because both the stored time and the limit per address depend on it.
struct Form {
  std::string action, news_id;
};

// The review form of a page as the browser reads it.
Form review_form(const std::string& page) {
  Form form;
  // A function that returns a value cannot use ASSERT, which returns nothing. After a mismatch the
  // fields stay empty and the test goes on, already marked as failed.
  EXPECT_TRUE(RE2::PartialMatch(page, R"(<form name=PostReview method=post action='([^']*)')",
                                &form.action));
  EXPECT_TRUE(
      RE2::PartialMatch(page, R"(<input type=hidden Name=NewsID value=(\d+)>)", &form.news_id));
  return form;
}

long long reviews(const ReaderSite& site) {
  return site.db().query("SELECT count(*) FROM Review").field(0).integer();
}

// Each test gets a new fixture and with it a new site, so reviews sent in one test do not count
// towards the limit or the page numbers of another.
class ReviewPostTest : public ::testing::Test {
 protected:
  // Sends a review with the form of the library article's page.
  httplib::Result send(const std::string& name, const std::string& content,
                       const httplib::Headers& extra = {}) {
    // The page is loaded anew for each review, so a form that the server writes wrongly makes the
    // tests fail even when the script itself works.
    const auto page = site.get(ReaderSite::kLibraryPage);
    const Form form = review_form(page->body);
    return site.post(path_of(form.action),
                     {{"NewsID", form.news_id}, {"ReviewName", name}, {"ReviewContent", content}},
                     extra);
  }
  ReaderSite site;
};

TEST_F(ReviewPostTest, AReviewFromTheArticlePageShowsOnItsReviewPageEscaped) {
  const auto sent = send("Ann <i>", "Good <b>news</b> & more");
  ASSERT_TRUE(sent);
  ASSERT_EQ(sent->status, 303);
  const std::string location = sent->get_header_value("Location");
  // The number at the end of the name is the review page, here the first.
  EXPECT_EQ(path_of(location), "/news/20261201/qx-091500-1.htm");
  const auto review_page = site.get(path_of(location));
  ASSERT_EQ(review_page->status, 200);
  EXPECT_NE(review_page->body.find("<b>Ann &lt;i&gt;</b>"), std::string::npos) << review_page->body;
  EXPECT_NE(review_page->body.find("Good &lt;b&gt;news&lt;/b&gt; &amp; more"), std::string::npos);
  EXPECT_NE(review_page->body.find("(1)"), std::string::npos) << "the review total";
  // Stored as typed, with the connection's address and the clock's time.
  store::Cursor row =
      site.db().query("SELECT ReviewName, ReviewContent, IP, InputDate, PageNo FROM Review");
  // Escaping belongs to the page, not to the table: the same name is stored with its plain
  // brackets and shown with entities.
  EXPECT_EQ(row.field(0).text(), "Ann <i>");
  EXPECT_EQ(row.field(1).text(), "Good <b>news</b> & more");
  EXPECT_EQ(row.field(2).text(), "127.0.0.1");
  EXPECT_EQ(row.field(3).text(), "2026-12-20 10:00:00");
  EXPECT_EQ(row.field(4).integer(), 1);
  const auto count = site.get("/ReviewCount.asp?NewsID=1");
  EXPECT_EQ(count->body, "document.write(\"1\");\n");
}

TEST_F(ReviewPostTest, ReviewsBeyondAPageLandOnTheNextAndEveryPageShowsTheTotal) {
  // Two reviews fill a page, so the first two go to page 1 and the third to page 2.
  site.db().execute("UPDATE Config SET ReviewCount = 2");
  std::string last;
  for (int i = 1; i <= 3; ++i) {
    // A different second for each review gives them a clear posting order.
    site.clock().set({2026, 12, 20, 10, 0, i});
    const auto sent = send("R" + std::to_string(i), "review " + std::to_string(i));
    ASSERT_EQ(sent->status, 303);
    last = path_of(sent->get_header_value("Location"));
  }
  EXPECT_EQ(last, "/news/20261201/qx-091500-2.htm");
  const std::string first = site.get("/news/20261201/qx-091500-1.htm")->body;
  const std::string second = site.get(last)->body;
  EXPECT_NE(first.find("review 1"), std::string::npos);
  EXPECT_NE(first.find("review 2"), std::string::npos);
  EXPECT_EQ(first.find("review 3"), std::string::npos);
  EXPECT_NE(second.find("review 3"), std::string::npos);
  // Page 1 was full before the third review came and does not list it, yet its total must rise
  // from 2 to 3.
  EXPECT_NE(first.find("(3)"), std::string::npos);
  EXPECT_NE(second.find("(3)"), std::string::npos);
}

// Each review page's "Next" leads to a page that is there: the next one
// while there is one, the page itself on the last.
TEST_F(ReviewPostTest, EveryNextLinkOfTheReviewPagesLeadsToAPage) {
  site.db().execute("UPDATE Config SET ReviewCount = 2");
  const std::string folder = "/news/20261201/";
  const struct {
    int reviews;
    std::vector<std::string> next;  // the target of each page's Next, page 1 first
  } steps[] = {{1, {"qx-091500-1.htm"}},
               {2, {"qx-091500-1.htm"}},
               {3, {"qx-091500-2.htm", "qx-091500-2.htm"}}};
  int sent = 0;
  for (const auto& step : steps) {
    // The count carries over from step to step, so each step sends just what is lacking. That
    // makes three reviews in all, which stays below the limit of five a minute.
    for (; sent < step.reviews; ++sent) {
      site.clock().set({2026, 12, 20, 10, 0, sent});
      ASSERT_EQ(send("R", "review " + std::to_string(sent))->status, 303);
    }
    for (size_t n = 1; n <= step.next.size(); ++n) {
      const auto page = site.get(folder + "qx-091500-" + std::to_string(n) + ".htm");
      ASSERT_EQ(page->status, 200);
      std::string next;
      // The pattern contains a closing parenthesis followed by a quote, which would end a plain
      // raw string, hence the re delimiter.
      ASSERT_TRUE(RE2::PartialMatch(page->body, R"re(<a href="([^"]*)">Next</a>)re", &next));
      EXPECT_EQ(next, step.next[n - 1]) << step.reviews << " reviews, page " << n;
      // The link is relative to the folder of the review pages, so the folder is put before it.
      EXPECT_EQ(site.get(folder + next)->status, 200) << next;
    }
  }
}

TEST_F(ReviewPostTest, RefusedReviewsSayWhyAndStoreNothing) {
  // An article that is not approved must be answered just like one that does not exist, so that
  // the reply does not reveal it.
  const long long hidden = site.add_article("1", "Draft", "<p>x</p>", "2026-12-19 08:00:00", false);
  // Each case breaks one rule and is otherwise valid. The lengths are one past their limits of 50
  // and 5000.
  const struct {
    std::string news_id, name, content;
    int status;
    std::string why;
  } cases[] = {
      {"1", "Ann", " \r\n\t", 400, "The review is empty."},
      {"1", std::string(51, 'n'), "text", 400, "The name is longer than 50 characters."},
      {"1", "Ann", std::string(5001, 'r'), 400, "The review is longer than 5000 characters."},
      {"999", "Ann", "text", 404, "There is no such article."},
      {"x", "Ann", "text", 404, "There is no such article."},
      {std::to_string(hidden), "Ann", "text", 404, "There is no such article."},
  };
  for (const auto& c : cases) {
    // Posts directly instead of through send(), which would take the article number from the form.
    // The sixth post still gets its own 404 and not a 429, so the limit does not hide these
    // reasons.
    const auto res =
        site.post("/add-review.asp",
                  {{"NewsID", c.news_id}, {"ReviewName", c.name}, {"ReviewContent", c.content}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status) << c.why;
    EXPECT_NE(res->body.find(c.why), std::string::npos) << res->body;
  }
  EXPECT_EQ(reviews(site), 0);
}

TEST(ReviewFields, LengthsCountCharactersNotBytes) {
  std::string fifty, fifty_one;
  // Three bytes each make 150 bytes for 50 characters. A limit on bytes would refuse this name,
  // which must pass.
  for (int i = 0; i < 50; ++i) fifty += "\xE5\xBC\xA0";  // 张
  fifty_one = fifty + "\xE5\xBC\xA0";
  EXPECT_EQ(reader::review_fields_problem({"1", fifty, "text"}), std::nullopt);
  EXPECT_NE(reader::review_fields_problem({"1", fifty_one, "text"}), std::nullopt);
  EXPECT_EQ(reader::review_fields_problem({"1", "", "text"}), std::nullopt) << "no name is a name";
}

TEST_F(ReviewPostTest, AFormFromAnotherSiteIsRefused) {
  // The form and its fields are genuine; the two headers are what differs from an accepted review,
  // so the refusal rests on them.
  const auto res = send("Ann", "text",
                        {{"Origin", "http://elsewhere.example"}, {"Sec-Fetch-Site", "cross-site"}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 403);
  EXPECT_EQ(reviews(site), 0);
}

TEST_F(ReviewPostTest, AnAddressSendsFiveReviewsAMinute) {
  for (int i = 0; i < 5; ++i) {
    // The five reviews come at seconds 0, 10, 20, 30 and 40, so at second 59 all of them still lie
    // within the last minute.
    site.clock().set({2026, 12, 20, 10, 0, 10 * i});
    EXPECT_EQ(send("Ann", "text " + std::to_string(i))->status, 303) << i;
  }
  site.clock().set({2026, 12, 20, 10, 0, 59});
  const auto sixth = send("Ann", "one too many");
  EXPECT_EQ(sixth->status, 429);
  // The reply names a full minute, although the oldest review leaves the window one second later.
  EXPECT_EQ(sixth->get_header_value("Retry-After"), "60");
  EXPECT_EQ(reviews(site), 5);
  // A minute after the first, one more may come.
  site.clock().set({2026, 12, 20, 10, 1, 0});
  // The review from second 0 is now exactly 60 seconds old and no longer counts. Four remain, so
  // this is the fifth; had the refused one been counted too, it would be the sixth.
  EXPECT_EQ(send("Ann", "later")->status, 303);
}

TEST(ReviewLimit, BehindATrustedProxyEachReaderHasHisOwnLimit) {
  const struct {
    const char* name;
    std::vector<std::string> proxies;
    int other_reader;  // what the sixth review gets from the second reader
  } cases[] = {
      {"behind a trusted proxy", {"127.0.0.1"}, 303},
      {"the header of a peer that is no proxy", {}, 429},
  };
  for (const auto& c : cases) {
    // A new site for each case starts with an empty table and an unused limit.
    ReaderSite site(c.proxies);
    const Form form = review_form(site.get(ReaderSite::kLibraryPage)->body);
    const auto send = [&](const char* reader, const std::string& content) {
      return site
          .post(path_of(form.action),
                {{"NewsID", form.news_id}, {"ReviewName", "Ann"}, {"ReviewContent", content}},
                {{"X-Forwarded-For", reader}})
          ->status;
    };
    for (int i = 0; i < 5; ++i) EXPECT_EQ(send("198.51.100.1", "text " + std::to_string(i)), 303);
    EXPECT_EQ(send("198.51.100.1", "one too many"), 429) << c.name;
    EXPECT_EQ(send("198.51.100.2", "another reader"), c.other_reader) << c.name;
    const std::string stored = c.proxies.empty() ? "127.0.0.1" : "198.51.100.1";
    EXPECT_EQ(site.db().query("SELECT min(IP) FROM Review").field(0).text(), stored) << c.name;
  }
}

TEST_F(ReviewPostTest, AGetOfTheScriptStoresNothing) {
  const auto res = site.get("/add-review.asp?NewsID=1&ReviewContent=x");
  EXPECT_EQ(res->status, 405);
  EXPECT_EQ(reviews(site), 0);
}

}  // namespace
}  // namespace orvo::testing
