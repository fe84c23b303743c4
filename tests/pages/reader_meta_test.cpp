/*
 * Checks the tags a page's head carries for search engines, link previews and feed readers, first
 * as strings and then in pages written to disk. The string tests look for fragments, so the order
 * of the tags is left open except for the JSON-LD script, which has to come last. The page tests
 * send an article whose template holds the tags through pagination and read the file back from its
 * category and date folder.
 */
#include "pages/reader_meta.h"

#include <gtest/gtest.h>

#include "pages/feeds.h"
#include "pages/page_fixture.h"

namespace orvo::pages {
namespace {

using orvo::testing::PageSite;
using orvo::testing::read_file;

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The JSON-LD of a head: what lies between its script tags.
std::string json_of(const std::string& head) {
  const std::string open = "<script type=\"application/ld+json\">";
  // The opening tag has to be in the head: find would otherwise give npos, and adding the tag's
  // length wraps round to a small offset. Searching for the end from start passes over any closing
  // tag before the JSON-LD.
  const size_t start = head.find(open) + open.size();
  return head.substr(start, head.find("</script>", start) - start);
}

TEST(ReaderMeta, HeadTagsOfAnArticle) {
  // The two times differ by a day, so a swap of published and modified shows up; the case that was
  // never changed expects dateModified to fall back to the published time.
  const LocalTime published{2024, 5, 6, 7, 8, 9}, changed{2024, 5, 7, 10, 0, 0};
  const struct {
    const char* name;
    ReaderMeta meta;
    std::vector<std::string> present, absent;
  } cases[] = {
      {"with a picture",
       {"Derby day", "A draw", "http://s.example/a/1.htm", "http://s.example/p.jpg", "Ann",
        "s.example", published, changed},
       {"<link rel=\"canonical\" href=\"http://s.example/a/1.htm\">",
        "<meta name=\"description\" content=\"A draw\">",
        "<meta property=\"og:type\" content=\"article\">",
        "<meta property=\"og:title\" content=\"Derby day\">",
        "<meta property=\"og:url\" content=\"http://s.example/a/1.htm\">",
        "<meta property=\"og:image\" content=\"http://s.example/p.jpg\">",
        "<meta property=\"article:published_time\" content=\"" + iso_date(published) + "\">",
        "<meta name=\"twitter:card\" content=\"summary_large_image\">", "\"@type\":\"NewsArticle\"",
        "\"headline\":\"Derby day\"", "\"datePublished\":\"" + iso_date(published) + "\"",
        "\"dateModified\":\"" + iso_date(changed) + "\"",
        "\"author\":{\"@type\":\"Person\",\"name\":\"Ann\"}",
        "\"image\":\"http://s.example/p.jpg\""},
       {}},
      {"without a picture, never changed",
       {"Derby day", "A draw", "http://s.example/a/1.htm", "", "", "", published, std::nullopt},
       {"<meta name=\"twitter:card\" content=\"summary\">",
        "\"dateModified\":\"" + iso_date(published) + "\""},
       {"og:image", "twitter:image", "\"image\"", "\"author\"", "article:modified_time"}},
      {"hostile values",
       {"\"Quoted\" </script><script>alert(1)</script> & 'x'", "</SCRIPT> \"d\"",
        "http://s.example/a\"b.htm", "", "Ann\"<b>", "", published, std::nullopt},
       {"content=\"&quot;Quoted&quot; &lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt; &amp; "
        "&#39;x&#39;\"",
        "href=\"http://s.example/a&quot;b.htm\"",
        "\"headline\":\"\\\"Quoted\\\" \\u003c/script\\u003e"},
       {"<b>"}},
      {"CJK title",
       {"北京 新闻", "今天", "http://s.example/a/1.htm", "", "", "", published, std::nullopt},
       {"<meta property=\"og:title\" content=\"北京 新闻\">", "\"headline\":\"北京 新闻\""},
       {}},
  };
  for (const auto& c : cases) {
    const std::string head = head_meta(c.meta);
    for (const std::string& p : c.present) EXPECT_TRUE(has(head, p)) << c.name << ": " << p;
    for (const std::string& a : c.absent) EXPECT_FALSE(has(head, a)) << c.name << ": " << a;
    // No value can end the JSON-LD's script early: its text holds no "<" at all.
    EXPECT_FALSE(has(json_of(head), "<")) << c.name;
    // Nine is the length of the closing tag, so the first one found must be the very end of the
    // head. This fails both when a value closes the script early and when anything follows it.
    EXPECT_EQ(head.find("</script>"), head.size() - 9) << c.name;
  }
}

TEST(ReaderMeta, DescriptionFromTheSubtitleOrTheStartOfTheBody) {
  const std::string long_body(400, 'x');
  const struct {
    // A title of blanks counts as none: the second case falls through to the body, where the tags
    // go and the paragraph ends and page break before "then" come out as one space.
    const char* short_title;
    std::string body;
    std::string description;
  } cases[] = {
      {"A draw", "<p>Body</p>", "A draw"},
      {"  ", "<p>First <b>words</b></p>[qx:page]<p>then</p>", "First words then"},
      {"", long_body, std::string(kDescriptionLength, 'x')},
      {"", "<p>   </p>", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(article_description(c.short_title, c.body), c.description) << c.short_title;
  // Only the start of a body is read: a tag, an entity or a page break that
  // the window cuts never shows as words, and markup heavier than the window
  // still gives the text after it.
  const std::string heavy = "<p style=\"" + std::string(3000, 'a') + "\">Words after</p>";
  // The words start 3012 bytes in: 10 bytes open the tag, 3000 fill the style and 2 close it. An
  // empty result would mean the tag used up all that was read.
  EXPECT_EQ(article_description("", heavy), "Words after");
  // The 37 bytes of link, entity and page break move on one byte per round, from offset 1000 to
  // 1029, so a cut at a fixed place in that stretch meets a different byte each time.
  for (size_t pad = 1000; pad < 1030; ++pad) {
    const std::string body =
        std::string(pad, ' ') + "<a href=\"/x\">link</a> &amp; [qx:page]" + std::string(200, 'y');
    const std::string d = article_description("", body);
    EXPECT_EQ(d.find_first_of("<>;[]"), std::string::npos) << pad << ": " << d;
    // Seven characters of "link & " and six of y make 13. The spaces in front are dropped and the
    // page break adds no second space.
    EXPECT_EQ(d.substr(0, 13), "link & " + std::string(6, 'y')) << pad;
  }
  // Characters, not bytes: CJK is cut whole.
  std::string cjk;
  // The character takes three bytes in UTF-8, so the body is 600 bytes long and a description of
  // kDescriptionLength characters is three times that number in bytes.
  for (int i = 0; i < 200; ++i) cjk += "新";
  EXPECT_EQ(article_description("", cjk).size(), kDescriptionLength * 3);
}

// The base address ends in a slash, so a path with a slash in front and one without must give the
// same address. Full addresses are kept as written, whatever the case of their scheme. An empty
// result is what head_meta takes as no picture.
TEST(ReaderMeta, PictureAddresses) {
  const struct {
    const char* pic_path;
    const char* address;
  } cases[] = {
      {"", ""},
      {"http://img.example/a.jpg", "http://img.example/a.jpg"},
      {"HTTPS://img.example/a.jpg", "HTTPS://img.example/a.jpg"},
      {"/UploadFile/a.jpg", "http://s.example/UploadFile/a.jpg"},
      {"UploadFile/a.jpg", "http://s.example/UploadFile/a.jpg"},
      {"javascript:alert(1)", ""},
      {"//elsewhere.example/a.jpg", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(picture_address("http://s.example/", c.pic_path), c.address) << c.pic_path;
}

TEST(ReaderMeta, ArticlePageFillsTheTagsInAnyCase) {
  const struct {
    const char* name;
    const char* pic_path;
    const char* title;
    std::vector<std::string> present, absent;
  } cases[] = {
      {"with picture",
       "/UploadFile/p.jpg",
       "Derby day",
       {"<title>Derby day</title>",
        "<link rel=\"canonical\" href=\"http://news.example/news/sports/20050301/093005.htm\">",
        "<meta name=\"description\" content=\"A draw\">",
        "content=\"http://news.example/UploadFile/p.jpg\"", "summary_large_image",
        "<link rel=\"alternate\" type=\"application/rss+xml\" title=\"www.example\" "
        "href=\"http://news.example/rss.xml\">",
        "<link rel=\"alternate\" type=\"application/rss+xml\" title=\"Sports\" "
        "href=\"http://news.example/news/sports/rss.xml\">",
        "\"datePublished\":\"" + iso_date({2005, 3, 1, 9, 30, 5}) + "\""},
       {"[qx:", "[QX:"}},
      {"hostile title, no picture",
       "",
       "a</title><script>x</script>",
       {"<title>a&lt;/title&gt;&lt;script&gt;x&lt;/script&gt;</title>",
        "\"headline\":\"a\\u003c/title\\u003e\\u003cscript\\u003ex\\u003c/script\\u003e\"",
        "content=\"summary\""},
       {"og:image", "<title>a</title>"}},
  };
  for (const auto& c : cases) {
    PageSite site;
    auto page = site.page();
    Article article = PageSite::article(
        "<p>Body</p>", "<title>[QX:PlainTitle]</title>[qx:HeadMeta][QX:FEEDLINKS][qx:content]");
    article.pic_path = c.pic_path;
    article.title = c.title;
    pagination(page.desk(), article, "htm", false);
    EXPECT_EQ(page.errors(), "") << c.name;
    const std::string html = read_file(site.root() / "news" / "sports" / "20050301" / "093005.htm");
    for (const std::string& p : c.present) EXPECT_TRUE(has(html, p)) << c.name << ": " << p;
    for (const std::string& a : c.absent) EXPECT_FALSE(has(html, a)) << c.name << ": " << a;
  }
}

TEST(ReaderMeta, TagsInsideValuesAreNotFilled) {
  // Filling has to be one pass over the template. Replacing tag after tag would find the
  // [qx:headmeta] that came in as the title and put the meta text inside the title element.
  EXPECT_EQ(fill_reader_tags("<title>[qx:plaintitle]</title>[QX:HEADMETA]|[qx:feedlinks]",
                             "[qx:headmeta]", "<meta [qx:feedlinks]>", "<link>"),
            "<title>[qx:headmeta]</title><meta [qx:feedlinks]>|<link>");
}

TEST(ReaderMeta, LaterPagesAreTheirOwnCanonicalAddress) {
  PageSite site;
  auto page = site.page();
  // The page break splits the body, and the second part goes to 093005-2.htm. A canonical link to
  // the first page would present the second as a mere copy of it.
  pagination(page.desk(), PageSite::article("p1[qx:page]p2", "[qx:headmeta][qx:content]"), "htm",
             false);
  const std::string second =
      read_file(site.root() / "news" / "sports" / "20050301" / "093005-2.htm");
  EXPECT_TRUE(has(second, "href=\"http://news.example/news/sports/20050301/093005-2.htm\""));
}

TEST(ReaderMeta, IndexPagesLinkTheSiteFeedAndTheirCategorys) {
  PageSite site;
  auto page = site.page();
  const std::string site_feed =
      "<link rel=\"alternate\" type=\"application/rss+xml\" title=\"www.example\" "
      "href=\"http://news.example/rss.xml\">";
  EXPECT_EQ(fill_feed_links(page.desk(), "<head>[qx:FeedLinks]</head>", ""),
            "<head>" + site_feed + "</head>");
  // The chain 3,17 adds one link to the site's own, for the feed of news/sports; the upper
  // category gets none.
  EXPECT_EQ(fill_feed_links(page.desk(), "[qx:feedlinks]", "3,17"),
            site_feed +
                "\n<link rel=\"alternate\" type=\"application/rss+xml\" title=\"Sports\" "
                "href=\"http://news.example/news/sports/rss.xml\">");
  // Without the tag nothing is looked up: a chain of no category does not fail.
  EXPECT_EQ(fill_feed_links(page.desk(), "<p>no tag</p>", "999"), "<p>no tag</p>");
}

}  // namespace
}  // namespace orvo::pages
