// Reading the import's sources: an Atom feed, the dates of feeds, and a WXR
// export file whose namespaces have prefixes of its own.
#include "app/import_source.h"

#include <gtest/gtest.h>

namespace orvo::app::import {
namespace {

// The feed is given as text, with the name to use for it in messages. Each field comes from
// another place in the entry: the link from an href attribute, the tag from a term attribute, the
// author from a nested name element.
TEST(ImportSource, AnAtomFeedsEntriesBecomePosts) {
  const Source feed = read_feed(
      "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>Buoys</title><id>urn:buoys</id>"
      "<entry><title>Red buoy</title><id>urn:buoys:1</id>"
      "<link rel=\"alternate\" href=\"http://buoys.example/red\"/>"
      "<published>2026-05-06T07:08:09Z</published><author><name>Ada</name></author>"
      "<category term=\"colours\"/><content type=\"html\">&lt;p&gt;Red.&lt;/p&gt;</content>"
      "</entry></feed>",
      "buoys.atom");
  EXPECT_EQ(feed.id, "urn:buoys");
  ASSERT_EQ(feed.items.size(), 1u);
  const SourceItem& entry = feed.items[0];
  EXPECT_EQ(entry.guid, "urn:buoys:1");
  EXPECT_EQ(entry.link, "http://buoys.example/red");
  EXPECT_EQ(entry.date, "2026-05-06 07:08:09");
  EXPECT_EQ(entry.creator, "Ada");
  // The markup is escaped once in the feed, so one decoding gives the HTML: &lt;p&gt; becomes <p>.
  EXPECT_EQ(entry.content, "<p>Red.</p>");
  EXPECT_EQ(entry.tags, std::vector<std::string>{"colours"});
  // The entry states no status of its own, and feed entries count as published.
  EXPECT_EQ(entry.status, "publish");
}

// The clock time is kept as written and the offset is not applied: 21:00 +0200 stays 21:00:00.
// Missing seconds become 00, the weekday may be absent, and text that is no date gives an empty
// string instead of an error.
TEST(ImportSource, FeedDates) {
  const struct {
    const char* written;
    const char* read;
  } cases[] = {
      {"Mon, 04 May 2026 21:00:00 GMT", "2026-05-04 21:00:00"},
      {"4 May 2026 21:00 +0200", "2026-05-04 21:00:00"},
      {"2026-05-04T21:00:00+02:00", "2026-05-04 21:00:00"},
      {"2026-05-04T21:00Z", "2026-05-04 21:00:00"},
      {"yesterday", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(feed_date(c.written), c.read) << c.written;
}

// Here x stands for the export namespace and body for the content one, so a reader that looked for
// fixed prefixes would find neither the post nor its text.
TEST(ImportSource, TheExportsNamespacesAreFoundByAddressWhateverTheirPrefix) {
  const Source site = read_wxr(
      "<rss xmlns:x=\"http://wordpress.org/export/1.2/\" "
      "xmlns:body=\"http://purl.org/rss/1.0/modules/content/\"><channel>"
      "<x:wxr_version>1.2</x:wxr_version><x:base_site_url>http://p.example</x:base_site_url>"
      "<item><title>T</title><x:post_id>3</x:post_id><x:post_type>post</x:post_type>"
      "<x:status>publish</x:status><body:encoded>B</body:encoded></item></channel></rss>",
      "p.wxr");
  EXPECT_EQ(site.id, "http://p.example");
  ASSERT_EQ(site.items.size(), 1u);
  // The guid is made from the post's number, 3, and not from a guid element, as the item has none.
  EXPECT_EQ(site.items[0].guid, "post:3");
  EXPECT_EQ(site.items[0].content, "B");
}

TEST(ImportSource, WhatIsNoExportOrFeedIsRefusedByName) {
  EXPECT_THROW(read_wxr("<rss><channel><title>plain</title></channel></rss>", "a.xml"),
               std::runtime_error);
  EXPECT_THROW(read_feed("<html/>", "b.xml"), std::runtime_error);
  try {
    read_feed("<rss>\n<channel>\n<item></channel>", "c.xml");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("c.xml: line 3: not well-formed XML", 0), 0u) << e.what();
  }
}

}  // namespace
}  // namespace orvo::app::import
