// The search page over HTTP: what it finds, in which order, and what it shows.
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <vector>

#include "base/escape.h"
#include "base/text.h"
#include "reader/reader_site.h"

namespace orvo::testing {
namespace {

std::string search(const ReaderSite& site, const std::string& query, int page = 1) {
  // The query is URL-encoded, so spaces, quotes, control characters and Chinese text reach the
  // script as typed.
  const auto res = site.get("/search.asp?keyword=" + text::encode_url_component(query) +
                            "&page=" + std::to_string(page));
  EXPECT_TRUE(res);
  EXPECT_EQ(res->status, 200) << query;
  return res ? res->body : "";
}

// The titles of the results, in order, marks taken out.
std::vector<std::string> titles(const std::string& page) {
  // Reads the result rows of the built-in look only; a page with another templet yields an empty
  // list. Just the marks are removed, so other escapes such as &lt; stay in the titles.
  std::vector<std::string> found;
  re2::StringPiece input(page);
  std::string title;
  // Each match moves `input` past itself, so the loop walks the rows in page order. `input` is a
  // view into `page` and copies nothing.
  while (RE2::FindAndConsume(&input, R"(<li><a href="[^"]*">(.*?)</a> <small>)", &title))
    found.push_back(text::replace_all(text::replace_all(title, "<mark>", ""), "</mark>", ""));
  return found;
}

class SearchTest : public ::testing::Test {
 protected:
  ReaderSite site;
};

TEST_F(SearchTest, FindsChineseWordsAndPartsOfEnglishWords) {
  site.add_article("1", "北京天气晴朗", "<p>今天北京的天气很好。</p>", "2026-12-15 08:00:00", true);
  EXPECT_EQ(titles(search(site, "天气")), std::vector<std::string>{"北京天气晴朗"});
  // The three characters cut across the words 天气 and 晴朗, so a match cannot depend on splitting the
  // title into words.
  EXPECT_EQ(titles(search(site, "天气晴")), std::vector<std::string>{"北京天气晴朗"});
  // Neither case nor a missing word end matters: "LIBR" finds "library".
  EXPECT_EQ(titles(search(site, "LIBR")),
            std::vector<std::string>{"City council approves the new library"});
  // Both words occur, but in the other order in the title, so the query is not one phrase.
  EXPECT_EQ(titles(search(site, "librar council")),
            std::vector<std::string>{"City council approves the new library"});
}

TEST_F(SearchTest, TheTitleWeighsMoreThanTheTextThenTheNewestComesFirst) {
  site.add_article("1", "Old otter news", "<p>nothing</p>", "2026-01-01 08:00:00", true);
  // The newest of the three, yet expected last, as its only hit is in the text. The two title hits
  // then go by date, June before January.
  site.add_article("1", "Plain", "<p>an otter swam by</p>", "2026-12-18 08:00:00", true);
  site.add_article("1", "New otter news", "<p>nothing</p>", "2026-06-01 08:00:00", true);
  EXPECT_EQ(titles(search(site, "otter")),
            (std::vector<std::string>{"New otter news", "Old otter news", "Plain"}));
}

TEST_F(SearchTest, TwentyResultsAPageWithLinksToTheOthers) {
  // 25 articles fill page 1 with 20 and page 2 with 5, and page 3 is empty but still answers 200.
  // Titles and texts are equal, so only the date tells the rows apart.
  for (int i = 1; i <= 25; ++i) {
    char date[32];
    std::snprintf(date, sizeof date, "2026-11-%02d 08:00:00", i);
    site.add_article("2", "Walrus", "<p>same text</p>", date, true);
  }
  const std::string first = search(site, "walrus");
  EXPECT_EQ(titles(first).size(), 20u);
  EXPECT_NE(first.find("25 articles match."), std::string::npos);
  EXPECT_NE(first.find("<b>1</b>"), std::string::npos);
  // The "&" between the parameters has to appear as &amp; because the link stands in an HTML
  // attribute.
  EXPECT_NE(first.find("href=\"?keyword=walrus&amp;page=2\""), std::string::npos);
  EXPECT_EQ(titles(search(site, "walrus", 2)).size(), 5u);
  EXPECT_EQ(titles(search(site, "walrus", 3)).size(), 0u);
}

TEST_F(SearchTest, QuerySyntaxIsTakenLiterally) {
  site.add_article("1", "Say \"hello\" - NEAR(the) *end*", "<p>x</p>", "2026-12-15 08:00:00", true);
  // Lone quotes, stars and open brackets would be errors in a full-text query language. This loop
  // asks only that none of them makes the search fail; the hits are checked after it.
  for (const std::string query :
       {"\"hello\"", "\"", "*", "*end*", "NEAR(", "NEAR(the", "-", "- NEAR(", "a\"b", "OR",
        "\"\"\"", "hello\" OR \"x", "title:hello", "^hello"}) {
    const std::string page = search(site, query);
    EXPECT_EQ(page.find("failed"), std::string::npos) << query;
  }
  EXPECT_EQ(titles(search(site, "\"hello\"")).size(), 1u);
  EXPECT_EQ(titles(search(site, "NEAR(the)")).size(), 1u);
  EXPECT_EQ(titles(search(site, "*end*")).size(), 1u);
  // The article has "hello" in its title and "x" in its text but no "or" anywhere, so a hit here
  // would mean that OR had acted as an operator.
  EXPECT_EQ(titles(search(site, "hello\" OR \"x")).size(), 0u) << "OR is a word, not an operator";
}

TEST_F(SearchTest, OnlyApprovedArticlesAndTheirTextWithoutMarkup) {
  site.add_article("1", "Hidden heron", "<p>x</p>", "2026-12-15 08:00:00", false);
  site.add_article("1", "Styled", "<p><strong>kingfisher</strong> &amp; co</p>",
                   "2026-12-15 08:00:00", true);
  EXPECT_TRUE(titles(search(site, "heron")).empty());
  // "strong" occurs in this article only as a tag name.
  EXPECT_TRUE(titles(search(site, "strong")).empty()) << "tags are not text";
  // The stored text has &amp; while the query has a bare "&": entities are decoded before the text
  // is searched.
  EXPECT_EQ(titles(search(site, "kingfisher & co")), std::vector<std::string>{"Styled"});
}

TEST_F(SearchTest, TitlesAndSnippetsAreEscapedWithTheWordsMarked) {
  // The title holds real tags and the content holds escaped ones. Both must show as text: the
  // title is escaped on output, and the decoded snippet is escaped again.
  site.add_article("1", "A <b>bold</b> puffin",
                   "<p>Beware &lt;script&gt;alert(1)&lt;/script&gt; puffins</p>",
                   "2026-12-15 08:00:00", true);
  const std::string page = search(site, "puffin");
  EXPECT_NE(page.find("A &lt;b&gt;bold&lt;/b&gt; <mark>puffin</mark>"), std::string::npos) << page;
  // Only the part that matched is marked, so the "s" of "puffins" stays outside.
  EXPECT_NE(page.find("Beware &lt;script&gt;alert(1)&lt;/script&gt; <mark>puffin</mark>s"),
            std::string::npos)
      << page;
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  // The query starts with "> to close the value attribute of the search box, where the typed words
  // are shown again.
  const std::string typed = search(site, "\"><script>x</script>");
  EXPECT_EQ(typed.find("<script>x"), std::string::npos) << "the query is escaped where it shows";
}

TEST_F(SearchTest, EmptyAndOverLongSearchesSaySo) {
  EXPECT_NE(search(site, "").find("Type a word to search for."), std::string::npos);
  EXPECT_NE(search(site, "   ").find("Type a word to search for."), std::string::npos);
  // The lengths are given because a C string would end at the first NUL: one NUL alone, then NUL,
  // 0x01, tab and DEL. A search of control characters only counts as empty.
  for (const std::string& controls : {std::string("\0", 1), std::string("\0\x01\t\x7f", 4)}) {
    const std::string page = search(site, controls);
    EXPECT_NE(page.find("Type a word to search for."), std::string::npos) << page;
    EXPECT_TRUE(titles(page).empty()) << "an empty search lists nothing";
  }
  // 101 characters is one more than the limit named in the message.
  EXPECT_NE(search(site, std::string(101, 'a')).find("longer than 100 characters"),
            std::string::npos);
  EXPECT_NE(search(site, "zebra").find("No article matches."), std::string::npos);
}

// Whatever the search, every tag of the built-in look is filled.
TEST_F(SearchTest, NoSearchLeavesATagOfThePageUnfilled) {
  // One query for each outcome: empty, blanks only, too long, no match, and a match. Each fills
  // the message, loop and page links differently, so each could leave a tag behind.
  for (const std::string& query :
       std::vector<std::string>{"", "   ", std::string(101, 'a'), "zebra", "library"}) {
    const std::string page = search(site, query);
    EXPECT_EQ(page.find("[qx:"), std::string::npos) << "'" << query << "'\n" << page;
  }
}

TEST_F(SearchTest, TheKeywordLinkOfAnArticlePageFindsTheArticle) {
  const std::string page = site.get(ReaderSite::kLibraryPage)->body;
  std::string link;
  ASSERT_TRUE(RE2::PartialMatch(page, R"(Keywords: <a href='([^']*)'>)", &link)) << page;
  // path_of() drops any scheme and host from the link, since the client is already bound to the
  // test server.
  const auto found = site.get(path_of(link));
  ASSERT_TRUE(found);
  const std::vector<std::string> list = titles(found->body);
  // Looks for the article among the results instead of comparing the whole list, as other demo
  // articles may match the keyword too.
  EXPECT_NE(std::find(list.begin(), list.end(), "City council approves the new library"),
            list.end());
}

TEST_F(SearchTest, TheIndexFollowsChangesAndDeletions) {
  const long long id = site.add_article("1", "Pelican", "<p>x</p>", "2026-12-15 08:00:00", true);
  // Changed by plain SQL, not through the administration page, so the index has to follow the
  // table itself.
  site.db().execute("UPDATE News SET Title = 'Albatross' WHERE NewsID = ?", {id});
  EXPECT_TRUE(titles(search(site, "pelican")).empty());
  EXPECT_EQ(titles(search(site, "albatross")), std::vector<std::string>{"Albatross"});
  // A change to a column that is not searched must neither drop the article from the index nor
  // list it twice.
  site.db().execute("UPDATE News SET Click = Click + 1 WHERE NewsID = ?", {id});
  EXPECT_EQ(titles(search(site, "albatross")).size(), 1u);
  site.db().execute("DELETE FROM News WHERE NewsID = ?", {id});
  EXPECT_TRUE(titles(search(site, "albatross")).empty());
}

TEST_F(SearchTest, TheSiteKeepsItsOwnLook) {
  // [QX:Keyword] is written in mixed case on purpose: tag names are matched without regard to
  // case. [qx:unknown] names no tag and must come out unchanged.
  site.db().execute(
      "UPDATE Config SET SearchTemplet = '<h1>[QX:Keyword]: [qx:searchcount]</h1>[qx:loop]"
      "<i>[qx:title]|[qx:categoryname]|[qx:year]|[qx:datetime]</i>[/qx:loop][qx:unknown]'");
  // Compared whole, so the site's own templet is the entire page, with nothing of the built-in
  // look around it.
  EXPECT_EQ(search(site, "library"),
            "<h1>library: 1</h1><i>City council approves the new <mark>library</mark>|News|2026|"
            "2026-12-01 09:15</i>[qx:unknown]");
}

// A regeneration leaves the index as the writes made it: the edited text is
// found, the old is not, whether the server or another program wrote it.
TEST_F(SearchTest, ARegenerationKeepsTheIndexAsTheWritesLeftIt) {
  // Two articles for the two ways of writing: "Ferry" is changed through the administration page,
  // "Tram" by SQL from outside.
  const long long ferry =
      site.add_article("1", "Ferry", "<p>a grey heron</p>", "2026-12-19 08:00:00", true);
  const long long tram =
      site.add_article("1", "Tram", "<p>a red kite</p>", "2026-12-19 09:00:00", true);
  EXPECT_EQ(titles(search(site, "heron")), std::vector<std::string>{"Ferry"});
  // The form sends back the stored file name and date folder, so they are read from the row before
  // the change.
  store::Cursor stored =
      site.db().query("SELECT FileName, DatePath FROM News WHERE NewsID = ?", {ferry});
  const auto modified = site.run_engine({{"result", "Modify"},
                                         {"NewsID", std::to_string(ferry)},
                                         {"FileName", stored.field(0).text()},
                                         {"DatePath", stored.field(1).text()},
                                         {"CategoryID", "1"},
                                         {"CategoryName", "News"},
                                         {"Title", "Ferry"},
                                         {"Content", "<p>a white egret</p>"},
                                         {"Auditing", "-1"}});
  ASSERT_EQ(modified->status, 200);
  site.db().execute("UPDATE News SET Content = '<p>a black swan</p>' WHERE NewsID = ?", {tram});
  // The regeneration runs after both edits, so the searches below show whether it disturbed what
  // they left in the index.
  ASSERT_EQ(site.run_engine({{"result", "Ref"}, {"CategoryID", "1"}, {"reType", "12345"}})->status,
            200);
  EXPECT_EQ(titles(search(site, "egret")), std::vector<std::string>{"Ferry"});
  EXPECT_EQ(titles(search(site, "swan")), std::vector<std::string>{"Tram"});
  // The old words must be gone as well: finding only the new ones would not rule out stale entries
  // beside them.
  EXPECT_TRUE(titles(search(site, "heron")).empty());
  EXPECT_TRUE(titles(search(site, "kite")).empty());
}

}  // namespace
}  // namespace orvo::testing
