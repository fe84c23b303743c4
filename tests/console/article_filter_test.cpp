// The article list's filters and paging, against a real database.
#include "console/articles/article_filter.h"

#include <gtest/gtest.h>

#include "host/request_fields.h"
#include "support/site_fixture.h"

namespace orvo::console {
namespace {

using testing::SiteFixture;

// Each test starts with a fresh site and puts in only the articles it needs, so the expected lists
// can name every row.
class ArticleFilterTest : public ::testing::Test {
 protected:
  // Adds one article. The counter gives each its own file name (f1, f2, ...), while the date path
  // stays 20240101 whatever the date, so only InputDate can place an article in time.
  void add(const std::string& chain, const std::string& title, const std::string& date,
           bool approved, const std::string& author = "Ann", const std::string& keywords = "") {
    site.db().execute(
        "INSERT INTO News (CategoryID, Title, InputDate, Auditing, Author, Keyword, FileName, "
        "DatePath) VALUES (?, ?, ?, ?, ?, ?, ?, '20240101')",
        {chain, title, date, store::Value::yes_no(approved), author, keywords,
         "f" + std::to_string(++added)});
  }

  // The titles in the order of the list, so a comparison checks the sorting too. Only the page the
  // filter asks for is read.
  std::vector<std::string> titles(const ArticleFilter& f) {
    std::vector<std::string> out;
    for (const ArticleRow& row : list_articles(site.db(), f).rows) out.push_back(row.title);
    return out;
  }

  // A filter for one category and nothing else. The chain is the path of category ids from the top
  // down, joined by commas: "3,17,40" lies below "3,17", which lies below "3".
  static ArticleFilter in(const std::string& chain) {
    ArticleFilter f;
    f.chain = chain;
    return f;
  }

  SiteFixture site;
  int added = 0;
};

TEST_F(ArticleFilterTest, TheQueryFieldsNameTheFilter) {
  // The first map holds the query fields. Spaces around a value are dropped but those inside stay,
  // so " roof  stadium " keeps its double space.
  const host::FieldRequest fields({{"CategoryID", " 3,17 "},
                                   {"Sub", "1"},
                                   {"State", "Pending"},
                                   {"q", " roof  stadium "},
                                   {"Author", "Ann"},
                                   {"From", "2024-01-02"},
                                   {"To", "2024-02-03"},
                                   {"Page", "4"}},
                                  {}, {});
  const ArticleFilter f = filter_of(fields);
  EXPECT_EQ(f.chain, "3,17");
  EXPECT_TRUE(f.with_subcategories);
  EXPECT_EQ(f.state, ArticleFilter::State::kPending);
  EXPECT_EQ(f.search, "roof  stadium");
  EXPECT_EQ(f.author, "Ann");
  EXPECT_EQ(f.from, "2024-01-02");
  EXPECT_EQ(f.to, "2024-02-03");
  EXPECT_EQ(f.page, 4);

  // Empty, zero, negative or not a plain number: each of these gives the first page and no error.
  for (const char* page : {"", "0", "-3", "two", "1e3"})
    EXPECT_EQ(filter_of(host::FieldRequest({{"Page", page}}, {}, {})).page, 1) << page;
  // A state that isn't known lists everything and does not fail.
  EXPECT_EQ(filter_of(host::FieldRequest({{"State", "other"}}, {}, {})).state,
            ArticleFilter::State::kAll);
}

TEST_F(ArticleFilterTest, ACategoryListsItsOwnArticlesOrAlsoItsSubCategories) {
  add("3", "top", "2024-01-01 10:00:00", true);
  add("3,17", "sub", "2024-01-02 10:00:00", true);
  add("3,17,40", "subsub", "2024-01-03 10:00:00", true);
  // This article and the next catch a comparison by bare prefix: "31" begins with "3" and "3,170"
  // begins with "3,17", yet neither lies below that category.
  add("31", "other top", "2024-01-04 10:00:00", true);
  add("3,170", "cousin", "2024-01-05 10:00:00", true);
  EXPECT_EQ(titles(in("3")), (std::vector<std::string>{"top"}));
  ArticleFilter with_sub = in("3,17");
  // Takes in "3,17" itself and "3,17,40" below it, but not the parent "3".
  with_sub.with_subcategories = true;
  EXPECT_EQ(titles(with_sub), (std::vector<std::string>{"subsub", "sub"}));
  EXPECT_EQ(titles(ArticleFilter{}).size(), 5u);
}

TEST_F(ArticleFilterTest, StateSearchAuthorAndDatesNarrowTheList) {
  // The first two articles are one second apart on either side of midnight, so the cases with day
  // bounds show exactly where a day ends.
  add("3", "Stadium roof", "2024-01-10 23:59:59", true, "Ann Lee", "sport|city");
  add("3", "Budget vote", "2024-01-11 00:00:00", false, "Bo", "city|money");
  add("3", "100% up", "2024-01-12 08:00:00", false, "Cy", "");
  add("3", "Roof_tiles", "2024-01-13 08:00:00", true, "ann", "");
  using State = ArticleFilter::State;
  // An empty string leaves that filter out. The two wildcard cases would give other lists if the
  // characters reached LIKE unescaped: "%" would match all four articles, and "u_g" would match
  // the "udg" in "Budget vote".
  const struct {
    const char* what;
    State state;
    const char* search;
    const char* author;
    const char* from;
    const char* to;
    std::vector<std::string> expected;
  } cases[] = {
      {"approved", State::kApproved, "", "", "", "", {"Roof_tiles", "Stadium roof"}},
      {"not approved", State::kPending, "", "", "", "", {"100% up", "Budget vote"}},
      {"a word of the title, any case",
       State::kAll,
       "ROOF",
       "",
       "",
       "",
       {"Roof_tiles", "Stadium roof"}},
      {"every word, in title or keywords", State::kAll, "roof city", "", "", "", {"Stadium roof"}},
      {"a keyword", State::kAll, "money", "", "", "", {"Budget vote"}},
      {"% is a character", State::kAll, "%", "", "", "", {"100% up"}},
      {"_ is a character", State::kAll, "u_g", "", "", "", {}},
      {"part of the author", State::kAll, "", "ann", "", "", {"Roof_tiles", "Stadium roof"}},
      {"a day covers the whole day",
       State::kAll,
       "",
       "",
       "2024-01-10",
       "2024-01-10",
       {"Stadium roof"}},
      {"from a day on", State::kAll, "", "", "2024-1-12", "", {"Roof_tiles", "100% up"}},
      {"until a day", State::kAll, "", "", "", "2024-01-11", {"Budget vote", "Stadium roof"}},
      {"all at once",
       State::kApproved,
       "roof",
       "ann",
       "2024-01-01",
       "2024-01-31",
       {"Roof_tiles", "Stadium roof"}},
  };
  // All cases read the same four articles, and each builds its filter anew, so no condition is
  // carried on to the next.
  for (const auto& c : cases) {
    ArticleFilter f = in("3");
    f.state = c.state;
    f.search = c.search;
    f.author = c.author;
    f.from = c.from;
    f.to = c.to;
    EXPECT_EQ(titles(f), c.expected) << c.what;
  }
}

TEST_F(ArticleFilterTest, ADateBoundThatIsNoDateIsLeftOutAndSaidSo) {
  add("3", "a", "2024-01-10 10:00:00", true);
  ArticleFilter f = in("3");
  f.from = "yesterday";
  // Has the form of a date, but February has no 30th day, so the form alone is not enough.
  f.to = "2024-02-30";
  const ArticlePage page = list_articles(site.db(), f);
  EXPECT_TRUE(page.bad_dates);
  // The article is still listed: a bad bound is dropped and does not empty the list.
  EXPECT_EQ(page.total, 1);
  // A filter with no bounds at all must not be reported as having bad ones.
  EXPECT_FALSE(article_query(in("3")).bad_dates);
}

TEST_F(ArticleFilterTest, ThirtyAPageNewestFirstWithTheirDetails) {
  // Makes three pages of 30, 30 and 5. The days run from 1 to 28 and then repeat, so articles 1,
  // 29 and 57 all fall on 2 January; the order check below therefore allows equal dates.
  for (int i = 1; i <= 65; ++i) {
    char date[32];
    std::snprintf(date, sizeof date, "2024-01-%02d 12:00:00", 1 + i % 28);
    add("3", "n" + std::to_string(i), date, i % 2 == 0);
  }
  // Relies on the first article added having the id 1, which the title "n1" confirms further down.
  // Its two reviews are the count expected there.
  site.db().execute("INSERT INTO Review (NewsID, ReviewName) VALUES ('1', 'x'), ('1', 'y')");
  ArticleFilter f = in("3");
  const ArticlePage first = list_articles(site.db(), f);
  EXPECT_EQ(first.total, 65);
  EXPECT_EQ(first.pages, 3);
  EXPECT_EQ(first.page, 1);
  ASSERT_EQ(first.rows.size(), 30u);
  for (size_t i = 1; i < first.rows.size(); ++i)
    EXPECT_GE(first.rows[i - 1].date, first.rows[i].date) << i;

  f.page = 3;
  const ArticlePage last = list_articles(site.db(), f);
  EXPECT_EQ(last.rows.size(), 5u);
  f.page = 99;  // beyond the last page: the last page
  EXPECT_EQ(list_articles(site.db(), f).page, 3);

  bool seen = false;
  // Looks through all the pages for article 1, so the test doesn't depend on how articles of the
  // same date are ordered.
  for (long p = 1; p <= 3; ++p) {
    f.page = p;
    for (const ArticleRow& row : list_articles(site.db(), f).rows)
      if (row.news_id == "1") {
        seen = true;
        EXPECT_EQ(row.title, "n1");
        EXPECT_EQ(row.reviews, 2);
        EXPECT_FALSE(row.approved);
        EXPECT_EQ(row.page_no, 1);
        EXPECT_EQ(row.chain, "3");
        EXPECT_EQ(row.date_path, "20240101");
      }
  }
  // Without this, the checks inside the loop would pass unnoticed if the article were on none of
  // the pages.
  EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace orvo::console
