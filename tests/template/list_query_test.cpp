#include "template/list_query.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "template/template_fixture.h"

namespace orvo::tmpl {
namespace {

using orvo::testing::Article;
using orvo::testing::TemplateSite;

// The titles a block lists, joined by ",", on a category index page of chain 3.
std::string titles(TemplateSite& site, const std::string& attributes, host::FieldList query = {},
                   PageInputs page = {0, "", "", "", "3"}) {
  // The count of 20 exceeds the number of articles the tests add, so a title is missing because of
  // a condition and not because of the count.
  const auto e =
      site.expand("[qx:loop qx:newscount=20," + attributes + "][qx:title],[/qx:loop]", page, query);
  std::string out = e.text;
  for (const char* marker : {"<!--Content Start-->", "<!--Content End-->", "\r\n"})
    out = text::replace_all(out, marker, "");
  // Error text is appended after "!", so an unexpected error breaks an equality check, and a test
  // that expects an error can search for it in the same string.
  return out + (e.errors.empty() ? "" : "!" + e.errors);
}

class ListQueryTest : public ::testing::Test {
 protected:
  ListQueryTest() {
    site.add({.title = "plain",
              .content = "red and blue",
              .date = "2005-03-01 08:00:00",
              .click = 5,
              .rate = "1"});
    site.add({.title = "pic",
              .content = "red",
              .date = "2005-03-01 09:30:00",
              .click = 50,
              .rate = "23",
              .pic_path = "/a.jpg"});
    site.add({.title = "captioned",
              .content = "blue",
              .date = "2005-06-01 10:00:00",
              .click = 20,
              .recommend = true,
              .topic = 7,
              .pic_path = "/b.jpg",
              .pic_depict = "c"});
    site.add({.title = "late",
              .content = "100% Blue RED",
              .date = "2005-12-31 23:00:00",
              .click = 1,
              .topic = 8});
    // Has the latest date and the most clicks of the five, matches both keywords and carries the
    // rates 1, 2 and 3. It would show up in many of the lists if the approval condition were lost.
    site.add({.title = "unapproved",
              .content = "red blue",
              .date = "2006-01-01 00:00:00",
              .click = 99,
              .approved = false,
              .rate = "123",
              .topic = 7});
  }
  TemplateSite site;
};

// Kinds joined by "|" add up: "pic|hotnews" keeps the articles with a picture and sorts them by
// clicks, 50 before 20. The rate is searched for a digit, so "cindex" finds "23", while
// "scindex|index" finds nothing because no approved article has both digits. An unknown kind is
// passed over.
TEST_F(ListQueryTest, KindsAndOrder) {
  const struct {
    const char* attributes;
    const char* expected;
  } cases[] = {
      {"qx:newstype=", "late,captioned,pic,plain,"},
      {"qx:newstype=pic", "captioned,pic,"},
      {"qx:newstype=pic|hotnews", "pic,captioned,"},
      {"qx:newstype=hotnews", "pic,captioned,plain,late,"},
      {"qx:newstype=depict", "captioned,"},
      {"qx:newstype=aunews", "captioned,"},
      {"qx:newstype=index", "plain,"},
      {"qx:newstype=cindex", "pic,"},
      {"qx:newstype=scindex|index", ""},
      {"qx:newstype=nothing|pic", "captioned,pic,"},
  };
  for (const auto& c : cases) EXPECT_EQ(titles(site, c.attributes), c.expected) << c.attributes;
}

TEST_F(ListQueryTest, KeywordsAreAllRequiredWithoutRegardToCase) {
  EXPECT_EQ(titles(site, "qx:keyword=red|blue"), "late,plain,");
  EXPECT_EQ(titles(site, "qx:keyword=RED"), "late,pic,plain,");
  EXPECT_EQ(titles(site, "qx:keyword=100%"), "late,");
  EXPECT_EQ(titles(site, "qx:keyword=1_0"), "");  // "_" is a character, not a wildcard
}

TEST_F(ListQueryTest, AKeywordBeyondThePatternLimitStillLists) {
  std::string word;
  while (word.size() < store::kLikePatternLimit + 1000) word += "新闻";
  site.add({.title = "long", .content = "<p>" + word + "</p>", .date = "2007-01-01 00:00:00"});
  // Holds just the start of the keyword, cut between two copies since one copy takes six bytes. It
  // is newer than "long", so it would be listed first if a shortened pattern alone decided the
  // match.
  site.add({.title = "half", .content = word.substr(0, 30000), .date = "2007-01-02 00:00:00"});
  EXPECT_EQ(titles(site, "qx:keyword=" + word), "long,");
}

// The byte limit covers the whole pattern, with both outer "%" and the escapes. "50%_off" at 7
// bytes gives "%50\%%", which is 6 long, because the escaped "_" would need two more bytes and
// make it 8.
TEST(ListQuery, ALongKeywordIsCutAfterAWholeCharacter) {
  const struct {
    std::string word;
    size_t max_bytes;
    std::string pattern;
  } cases[] = {
      {"red", 50, "%red%"},
      {"新闻", 8, "%新闻%"},
      {"新闻", 7, "%新%"},  // the second character does not fit whole
      {"a新", 5, "%a%"},
      {"50%_off", 8, "%50\\%\\_%"},
      {"50%_off", 7, "%50\\%%"},
      {"50%_off", 5, "%50%"},  // an escape and its character stay together
      {"x", 2, "%%"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(store::like_containing(c.word, c.max_bytes), c.pattern) << c.word << c.max_bytes;
  // Each "_" doubles when escaped, so the full pattern would be about twice the limit. Reaching
  // the limit exactly also needs an even limit: two outer signs plus whole pairs.
  const std::string word(store::kLikePatternLimit, '_');
  EXPECT_EQ(store::like_containing(word).size(), store::kLikePatternLimit);
}

// A day without a time stands for the whole day, also as the end of a range: "late" at 23:00 on
// 2005-12-31 is still inside "2005-01-01|2005-12-31". With a time given the end is included to the
// second, as "captioned" at 10:00:00 shows.
TEST_F(ListQueryTest, Dates) {
  const struct {
    const char* attributes;
    const char* expected;
  } cases[] = {
      {"qx:newsdate=2005-3-1", "pic,plain,"},
      {"qx:newsdate=2005-3-1 8:00:00", "plain,"},
      {"qx:newsdate=2005/03/01 09:30", "pic,"},
      {"qx:newsdate=2005-03-15|2006-01-10", "late,captioned,"},
      {"qx:newsdate=2005-01-01|2005-12-31", "late,captioned,pic,plain,"},
      {"qx:newsdate=2005-03-01 09:00|2005-06-01 10:00:00", "captioned,pic,"},
  };
  for (const auto& c : cases) EXPECT_EQ(titles(site, c.attributes), c.expected) << c.attributes;
  EXPECT_NE(titles(site, "qx:newsdate=yesterday").find("Routine : OrvoPronewssave.pronews"),
            std::string::npos);
}

TEST_F(ListQueryTest, ACountBeyondTheRangeListsEverything) {
  // Both values are larger than a 64-bit integer can hold. The block is written out here because
  // titles() puts a count of its own first.
  for (const char* count : {"1e300", "99999999999999999999"}) {
    const auto e =
        site.expand(std::string("[qx:loop qx:newscount=") + count + "][qx:title],[/qx:loop]",
                    {0, "", "", "", "3"});
    EXPECT_EQ(e.text,
              "<!--Content Start-->late,\r\ncaptioned,\r\npic,\r\nplain,\r\n<!--Content End-->")
        << count;
    EXPECT_EQ(e.errors, "") << count;
  }
}

TEST_F(ListQueryTest, TheTopicOfATopicList) {
  const PageInputs topic_page{-1, "8", "", "", ""};
  EXPECT_EQ(titles(site, "qx:newstype=ztnews", {}, topic_page), "late,");
  EXPECT_EQ(titles(site, "qx:newstype=ztnews", {{"SpecialtyNewsID", "7"}}, topic_page),
            "captioned,");
  // The second topic of a rewrite of several: its lists show that topic.
  EXPECT_EQ(titles(site, "qx:newstype=ztnews", {}, {-1, "2", "", "", "", false, "7"}),
            "captioned,");
  // A topic the work names wins over the rewrite's own.
  EXPECT_EQ(titles(site, "qx:newstype=ztnews", {{"SpecialtyNewsID", "8"}},
                   {-1, "2", "", "", "", false, "7"}),
            "late,");
}

TEST_F(ListQueryTest, AFailingListEmptiesThePage) {
  // Chain 99 is none of the categories the site inserts. As the newest article it is among the
  // first five, and its failure also takes away the heading that stood before the block.
  site.add({.chain = "99", .title = "orphan", .date = "2007-01-01 00:00:00"});
  const auto e =
      site.expand("<h1>x</h1>[qx:loop qx:newscount=5][qx:title][/qx:loop]", {-1, "", "", "", ""});
  EXPECT_EQ(e.text, "");
  EXPECT_NE(e.errors.find(" Routine : OrvoPronewssave.pronews"), std::string::npos);
}

TEST_F(ListQueryTest, ARowThatIsNotANumberFailsTheExpansion) {
  for (const char* attr : {"qx:row=x", "qx:titlenum=wide"}) {
    const auto e = site.expand(std::string("<h1>x</h1>[qx:loop qx:newscount=5,") + attr +
                               "][qx:title][/qx:loop]");
    EXPECT_EQ(e.text, "") << attr;
    EXPECT_NE(e.errors.find(" Routine : OrvoPronewssave.convert"), std::string::npos) << e.errors;
  }
}

TEST_F(ListQueryTest, ABlockWithoutItsCloseEndsTheExpansion) {
  // The first block is expanded as usual; the second has no close, so its opening tag and the text
  // after it stay in the page unchanged.
  const auto e = site.expand(
      "[qx:loop qx:categoryid=3,qx:newscount=1][qx:title][/qx:loop] and [qx:loop "
      "qx:newscount=1]open");
  EXPECT_EQ(e.text,
            "<!--Content Start-->late\r\n<!--Content End--> and [qx:loop qx:newscount=1]open");
}

TEST(ListQuery, ValuesAreBoundAndTheRowLimitFollowsTheCount) {
  TemplateSite site;
  auto run = site.request({});
  front::Context ctx(run->objects());
  ctx.database = store::Database::open(site.db_file());
  ListSpec spec;
  spec.current_chain = "3' OR '1'='1";
  spec.keywords = "x'y";
  spec.limit = 4;
  const ListQuery q = build_list_query(ctx.desk(), spec);
  EXPECT_EQ(q.sql.find("x'y"), std::string::npos);
  EXPECT_EQ(q.sql.find("OR '1'"), std::string::npos);
  EXPECT_NE(q.sql.find("LIMIT ?"), std::string::npos);
  EXPECT_EQ(q.params.back(), store::Value(4));
  EXPECT_TRUE(ctx.db().query(q.sql, q.params).eof());
}

}  // namespace
}  // namespace orvo::tmpl
