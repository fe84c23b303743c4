// Page keys: each page has one text, which reads back as the same key, and
// every other spelling is refused, so that two changes of one page meet in
// one queue entry.
#include "publish/page_key.h"

#include <gtest/gtest.h>

namespace orvo::publish {
namespace {

// Each row is checked three ways: the key prints as the text, the text parses back to an equal
// key, and the rank matches. Ranks do not tell kinds apart: category and topic pages share 2, and
// both sorts of feed share 4.
TEST(PageKey, EachKindPrintsAndReadsBackWithItsRank) {
  const struct {
    PageKey key;
    const char* text;
    int rank;
  } cases[] = {
      {PageKey::article(42), "article:42", 0},
      {PageKey::review(42, 3), "review:42:3", 1},
      {PageKey::category("3,17", 0), "category:3,17:0", 2},
      {PageKey::category("3", 12), "category:3:12", 2},
      {PageKey::topic(7), "topic:7", 2},
      {PageKey::site_index(), "site-index", 3},
      {PageKey::category_feed("3,17"), "category-feed:3,17", 4},
      {PageKey::site_feed(), "site-feed", 4},
      {PageKey::sitemap(), "sitemap", 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.key.text(), c.text);
    // parse() gives an optional, and comparing it with a plain key also fails when it is empty, so
    // a refused text needs no check of its own.
    EXPECT_EQ(PageKey::parse(c.text), c.key) << c.text;
    EXPECT_EQ(c.key.rank(), c.rank) << c.text;
  }
}

TEST(PageKey, OtherSpellingsAreNoKey) {
  // Most entries are one slip away from a valid key. Were "article:042" accepted, article 42 would
  // have two texts and could stand in the queue twice. The last number is beyond 64 bits (the
  // largest signed value is 9223372036854775807) and must be refused, not wrapped or cut to some
  // other id.
  for (const char* text : {"",
                           "article",
                           "article:",
                           "article:0",
                           "article:042",
                           "article:-1",
                           "article:4x",
                           "article:1:2",
                           "Article:1",
                           "review:4",
                           "review:4:0",
                           "category:3,17",
                           "category::0",
                           "category:3,,17:0",
                           "category:,3:0",
                           "category:3,17,:0",
                           "category:3,017:0",
                           "category:0:0",
                           "category:3:01",
                           "category-feed:",
                           "category-feed:3:0",
                           "topic:",
                           "site-index:1",
                           "sitemap:",
                           " sitemap",
                           "sitemap ",
                           "article:99999999999999999999"})
    EXPECT_EQ(PageKey::parse(text), std::nullopt) << text;
}

}  // namespace
}  // namespace orvo::publish
