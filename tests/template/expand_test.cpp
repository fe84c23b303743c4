#include "template/expand.h"

#include <gtest/gtest.h>

#include "template/list_render.h"
#include "template/template_fixture.h"

namespace orvo::tmpl {
namespace {

using orvo::testing::Article;
using orvo::testing::TemplateSite;

constexpr const char* kStart = "<!--Content Start-->";
constexpr const char* kEnd = "<!--Content End-->";
constexpr const char* kTable = "<TABLE border=0 cellPadding=0 cellSpacing=0 width='100%'><tr><td>";

// The markers surround a list even when it has no items, so `list("")` is what an empty block
// gives.
std::string list(const std::string& items) {
  return kStart + items + kEnd;
}

// Items "[qx:title]" render as "<title>\r\n".
std::string items(std::initializer_list<const char*> titles, const std::string& after_each = "") {
  std::string out;
  for (const char* t : titles) out += std::string(t) + "\r\n" + after_each;
  return out;
}

// Only a comma ends a title, so text after the last comma would be dropped. The callers' strings
// end in one: "n2,n1," gives n2 and n1.
std::vector<std::string> text_split(const std::string& titles) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : titles) {
    if (c == ',') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  return out;
}

// Articles "a1".."an", the highest number newest.
void add_numbered(TemplateSite& site, int n, Article base = {}) {
  // The number is also the day of March, so `n` may not go above 31. The padding gives 09 before
  // 10, which keeps text order and date order the same.
  for (int i = 1; i <= n; ++i) {
    Article a = base;
    a.title = "a" + std::to_string(i);
    a.date = "2005-03-" + std::string(i < 10 ? "0" : "") + std::to_string(i) + " 09:00:00";
    site.add(a);
  }
}

TEST(Crtemplet, ATemplateWithoutBlocksIsNormalisedAndGetsItsPageTags) {
  TemplateSite site;
  std::string templ = "<b>[QX:Title]</b> [qx:LastUpdate] [QX:NEXTPAGE] [qx:ascendpage]";
  auto run = site.request({});
  front::Context ctx(run->objects());
  ctx.database = store::Database::open(site.db_file());
  EXPECT_EQ(crtemplet(ctx.desk(), templ, {0, "N", "A", "", ""}),
            "<b>[qx:title]</b> 2005-03-01 09:30:05 N A");
  EXPECT_EQ(templ, "<b>[qx:title]</b> [qx:lastupdate] [qx:nextpage] [qx:ascendpage]");
  std::string empty;
  EXPECT_EQ(crtemplet(ctx.desk(), empty, {}), "");
}

TEST(Crtemplet, ArticleCounts) {
  TemplateSite site;
  add_numbered(site, 12);
  const struct {
    const char* block;
    std::string expected;
  } cases[] = {
      {"[qx:loop qx:categoryid=3][qx:title][/qx:loop]", list("")},
      {"[qx:loop qx:categoryid=3,qx:newscount=abc][qx:title][/qx:loop]",
       list(items({"a12", "a11", "a10", "a9", "a8", "a7", "a6", "a5", "a4", "a3"}))},
      {"[qx:loop qx:categoryid=3,qx:newscount=2][qx:title][/qx:loop]", list(items({"a12", "a11"}))},
      {"<!-- qx:newscount=1, -->[qx:loop qx:categoryid=3][qx:title][/qx:loop]",
       "<!-- qx:newscount=1, -->" + list(items({"a12"}))},
  };
  // Without a count the block lists nothing, while a count that is no number gives ten items. The
  // last case shows that a count set earlier in the page, even inside a comment, serves a block
  // that has none.
  for (const auto& c : cases) {
    const auto e = site.expand(c.block);
    EXPECT_EQ(e.text, c.expected) << c.block;
    EXPECT_EQ(e.errors, "");
  }
}

// Items that carry loop blocks of their own multiply the page with every
// block; whatever makes a page grow, it stops at the bound with a failure line.
// The bound is the real one unless the page's inputs ask for less.
TEST(Crtemplet, APageGrowsNoLargerThanTheBound) {
  TemplateSite site;
  add_numbered(site, 8);
  const struct {
    size_t bound;
    const char* shown;
  } bounds[] = {{kMaxPageText, "16 MB"}, {64u << 10, "64 KB"}};
  for (const auto& b : bounds) {
    tmpl::PageInputs page;
    page.max_text = b.bound;
    // An eighth of the bound, so that the two line-end bytes of each item decide. At 64 KB an item
    // has 8192 bytes: seven make 7 * 8194 = 57358, which fits, and eight make 65552, which is more
    // than 65536.
    const std::string item(b.bound / 8, 'x');
    const auto within =
        site.expand("[qx:loop qx:categoryid=3,qx:newscount=7]" + item + "[/qx:loop]", page);
    EXPECT_EQ(within.text.size(), 7 * (item.size() + 2) + list("").size());
    EXPECT_EQ(within.errors, "");
    // The first template passes the bound within one block. In the second each block of four would
    // fit alone, at 32776 bytes plus markers, and only the sum of both is too large.
    for (const std::string& templ :
         {"[qx:loop qx:categoryid=3,qx:newscount=8]" + item + "[/qx:loop]",
          "[qx:loop qx:categoryid=3,qx:newscount=4]" + item + "[/qx:loop]" + std::string(4, '.') +
              "[qx:loop qx:categoryid=3,qx:newscount=4]" + item + "[/qx:loop]"}) {
      const auto beyond = site.expand(templ, page);
      // A page beyond the bound comes back empty, not cut off at the bound.
      EXPECT_EQ(beyond.text, "");
      EXPECT_NE(beyond.errors.find(
                    std::string("Out of memory: the page&#39;s lists would make it larger than ") +
                    b.shown),
                std::string::npos)
          << beyond.errors;
    }
  }
}

TEST(Crtemplet, KeywordsAndSeparatorCarryToTheNextBlock) {
  TemplateSite site;
  site.add({.title = "red1", .content = "a red car", .date = "2005-03-01 09:00:00"});
  site.add({.title = "blue", .content = "a blue car", .date = "2005-03-02 09:00:00"});
  site.add({.title = "red2", .content = "RED roses", .date = "2005-03-03 09:00:00"});
  // The second block names neither keyword nor separator and must still give the same list as the
  // first. "RED roses" has to match "red", so the search ignores case.
  const auto e = site.expand(
      "[qx:loop "
      "qx:categoryid=3,qx:keyword=red,qx:newscount=5,qx:condition=1,qx:role=<hr>][qx:title][/"
      "qx:loop]"
      "|[qx:loop qx:categoryid=3,qx:newscount=5,qx:condition=1][qx:title][/qx:loop]");
  // A separator follows every item but the count-th, even when fewer articles match.
  const std::string one = list("red2\r\n<hr>red1\r\n<hr>");
  EXPECT_EQ(e.text, one + "|" + one);
}

TEST(Crtemplet, TableLayouts) {
  const struct {
    int articles;
    const char* block;
    std::string expected;
  } cases[] = {
      {10, "[qx:loop qx:categoryid=3,qx:newscount=10,qx:row=2][qx:title][/qx:loop]",
       list(kTable + items({"a10", "a9", "a8", "a7", "a6"}) + "</td><td>" +
            items({"a5", "a4", "a3", "a2", "a1"}) + "</td></tr></table>")},
      {7, "[qx:loop qx:categoryid=3,qx:newscount=10,qx:row=2][qx:title][/qx:loop]",
       list(kTable + items({"a7", "a6", "a5", "a4", "a3"}) + "</td><td>" + items({"a2", "a1"}) +
            "</tr></table>")},
      {10, "[qx:loop qx:categoryid=3,qx:newscount=10,qx:row=3][qx:title][/qx:loop]",
       list(kTable + items({"a10", "a9", "a8"}) + "</td><td>" + items({"a7", "a6", "a5"}) +
            "</td><td>" + items({"a4", "a3", "a2"}) + "</td></tr></table>")},
      {3, "[qx:loop qx:categoryid=3,qx:newscount=1,qx:row=2][qx:title][/qx:loop]",
       list(std::string(kTable) + "</tr></table>")},
      {6,
       "[qx:loop qx:categoryid=3,qx:newscount=6,qx:condition=2,qx:role=<hr>][qx:title][/qx:loop]",
       list("a6\r\na5\r\n<hr>a4\r\na3\r\n<hr>a2\r\na1\r\n")},
  };
  // Each column holds the count divided by the columns, rounded down. Ten in three columns gives
  // three each, so a1 is not shown; one in two columns gives none, and the table stays empty.
  // Seven articles for ten places end in the second column, and the closing cell tag is then
  // missing. With condition 2 the separator follows every second item but not the sixth, the last
  // of the count.
  for (const auto& c : cases) {
    TemplateSite site;
    add_numbered(site, c.articles);
    EXPECT_EQ(site.expand(c.block).text, c.expected) << c.block;
  }
}

TEST(Crtemplet, TitleLimitsCountCharacters) {
  const struct {
    const char* title;
    const char* limit;
    const char* shown;
  } cases[] = {
      {"abcdefghijklmnopqrstuvwxyz0123", "20", "abcdefghijklmnopqrst"},
      {"abcdefghijklmnopqrstuvwxyz0123", "1", "abcdefghijklmnopqrstuvwxyz0123"},
      {"abcdefghijklmnopqrstuvwxyz0123", "0", "abcdefghijklmnopqrstuvwxyz0123"},
      {"中文标题测试一二三四五", "4", "中文标题"},
      {"中文标题", "4", "中文标题"},
  };
  // Limits of 0 and 1 leave the title whole. The Chinese titles show that characters count, not
  // bytes: at three bytes each in UTF-8, a limit of 4 bytes would end inside the second character.
  for (const auto& c : cases) {
    TemplateSite site;
    site.add({.title = c.title});
    EXPECT_EQ(site.expand(std::string("[qx:loop qx:categoryid=3,qx:newscount=1,qx:titlenum=") +
                          c.limit + "][qx:title][/qx:loop]")
                  .text,
              list(std::string(c.shown) + "\r\n"))
        << c.title << " / " << c.limit;
  }
}

TEST(Crtemplet, ItemTags) {
  TemplateSite site;
  // The chain ends in 42, so the block for category 42 finds the article, and the links carry that
  // category's folder and extension.
  site.add({.chain = "3,17,42",
            .title = "Derby",
            .content = "<IMG src=x>",
            .date = "2005-03-01 09:30:05",
            .click = 7,
            .title_color = "red",
            .short_title_color = "blue",
            .pic_path = "/p.jpg",
            .pic_depict = "caption"});
  // The short title has a colour of its own but no text set here, and the expected output shows
  // the title in that colour.
  const auto e = site.expand(
      "[qx:loop "
      "qx:categoryid=42,qx:newscount=1][qx:title]|[qx:stitle]|[qx:newspath]|[qx:year]-[qx:month]-["
      "qx:day] "
      "[qx:hour]:[qx:minute]:[qx:second]|[qx:depict]|[qx:picpath]|[qx:click]|[qx:categoryname]|[qx:"
      "categorypath]|"
      "[qx:picsign]|[qx:author]|[qx:editer][/qx:loop]");
  EXPECT_EQ(
      e.text,
      list("<font color='red'>Derby</font>|<font color='blue'>Derby</font>|"
           "http://news.example/news/sports/football/20050301/093005.shtml|2005-03-01 09:30:05|"
           "caption|/p.jpg|7|Football|http://news.example/news/sports/football/Index.shtml|"
           "<i>photo</i>|Ann|Ed\r\n"));
  EXPECT_EQ(e.errors, "");
}

TEST(Crtemplet, MissingValuesLeaveTheirTags) {
  const struct {
    Article article;
    std::string expected;
  } cases[] = {
      {{.content = "<img src=x>"},
       "[qx:picpath]|[qx:depict]|Title|||http://news.example/news/20050301/093005.htm"},
      {{.short_title = "", .pic_path = "/p.jpg"},
       "/p.jpg|[qx:depict]||||http://news.example/news/20050301/093005.htm"},
      {{.short_title = "Sub", .title_news = "True", .obj_url = "http://elsewhere/"},
       "[qx:picpath]|[qx:depict]|Sub|||http://elsewhere/"},
      {{.title_news = "True"}, "[qx:picpath]|[qx:depict]|Title|||[qx:newspath]"},
      {{.title_news = "on"},
       "[qx:picpath]|[qx:depict]|Title|||http://news.example/news/20050301/093005.htm"},
  };
  // Picture path and caption keep their tags when they have no value, whereas a short title set to
  // "" gives empty text. With `title_news` "True" the link is `obj_url`, or the bare tag when
  // there is none; the value "on" does not count as "True" and gives the article's own page.
  for (const auto& c : cases) {
    TemplateSite site;
    site.add(c.article);
    EXPECT_EQ(
        site.expand(
                "[qx:loop "
                "qx:categoryid=3,qx:newscount=1][qx:picpath]|[qx:depict]|[qx:stitle]|[qx:picsign]|"
                "|[qx:newspath][/qx:loop]")
            .text,
        list(c.expected + "\r\n"));
  }
}

TEST(Crtemplet, CategoryConditions) {
  TemplateSite site;
  site.add({.chain = "3", .title = "n1", .date = "2005-03-01 01:00:00", .page = 1});
  site.add({.chain = "3", .title = "n2", .date = "2005-03-02 01:00:00", .page = 2});
  site.add({.chain = "3,17", .title = "s2", .date = "2005-03-03 01:00:00", .page = 2});
  site.add({.chain = "3,17,42", .title = "f1", .date = "2005-03-04 01:00:00", .page = 1});
  // The id 31 begins with the digit 3 but is no child of category 3. Its article may appear only
  // in the case without any category, which catches a chain compared by its leading text alone.
  site.db().execute("INSERT INTO Category (CategoryID, CategoryPath) VALUES (31, 'other')");
  site.add({.chain = "31", .title = "other", .date = "2005-03-05 01:00:00", .page = 2});
  const std::string item = "[qx:title],";
  const struct {
    std::string block;
    PageInputs page;
    const char* titles;
  } cases[] = {
      {"qx:newstype=udlNews", {0, "", "", "", "3"}, "f1,s2,n2,n1,"},
      {"qx:newstype=udlNews", {2, "", "", "", "3"}, "n2,"},
      {"", {0, "", "", "", "3"}, "n2,n1,"},
      {"", {-1, "", "", "", "3"}, "other,f1,s2,n2,n1,"},
      {"qx:categoryid=42", {-1, "", "", "", ""}, "f1,"},
      {"qx:categoryid=17", {-1, "", "", "", ""}, "s2,"},
      {"qx:categoryid=17", {0, "", "", "", ""}, "f1,s2,"},
      {"qx:categoryid=17", {2, "", "", "", ""}, "s2,"},
      {"qx:categoryid=99", {-1, "", "", "", ""}, ""},
      {"", {0, "", "", "3,17", "3"}, "s2,"},
      {"qx:newstype=udlNews", {-1, "", "", "3,17", ""}, "f1,s2,"},
  };
  // The page number changes what a block takes. For category 17, page 0 brings in the article of
  // 42 below it, -1 keeps to the category's own articles, and 2 keeps to those on sub-page 2. For
  // category 3 given by the page, udlNews adds the categories below at page 0 but not at page 2.
  // Where the page gives both "3,17" and "3", the longer chain decides.
  for (const auto& c : cases) {
    // The comma is added only after a non-empty condition, so that the block never opens with an
    // empty one.
    const std::string templ = "[qx:loop " + c.block + (c.block.empty() ? "" : ",") +
                              "qx:newscount=10]" + item + "[/qx:loop]";
    std::string expected;
    // The item text itself ends in a comma, hence the comma before each line end.
    for (const std::string& t : text_split(c.titles)) expected += t + ",\r\n";
    EXPECT_EQ(site.expand(templ, c.page).text, list(expected)) << templ << " page " << c.page.page;
  }
}

}  // namespace
}  // namespace orvo::tmpl
