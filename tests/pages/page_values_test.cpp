#include "pages/page_values.h"

#include <gtest/gtest.h>

#include "pages/article_extras.h"
#include "pages/page_fixture.h"

namespace orvo::pages {
namespace {

using orvo::testing::PageSite;

size_t occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// What the pages of one run look up is read once, at its first use.
TEST(PageValues, AValueIsReadOnceAndKept) {
  PageSite site;
  PageSite::Page page = site.page();
  PageValues values(page.desk());
  const long words = values.word_size();
  const std::string domain = values.your_domain();
  const std::string bar = article_navigation(values, {"3", "17"});
  site.db().execute("UPDATE Config SET WordSize = 7, YourDomain = 'elsewhere'");
  site.db().execute("UPDATE Category SET CategoryName = 'Renamed'");
  EXPECT_EQ(values.word_size(), words);
  EXPECT_EQ(values.your_domain(), domain);
  EXPECT_EQ(article_navigation(values, {"3", "17"}), bar);
  EXPECT_EQ(values.root_url(), "http://news.example/");
  EXPECT_TRUE(page.errors().empty()) << page.errors();
}

// A read that failed is not kept: it fails, and is reported, at every use,
// and a later use that succeeds gives the value.
TEST(PageValues, AFailedReadIsTriedAgain) {
  PageSite site;
  PageSite::Page page = site.page();
  PageValues values(page.desk());
  site.db().execute("DELETE FROM Config");
  EXPECT_THROW(values.word_size(), Failure);
  EXPECT_THROW(values.word_size(), Failure);
  // The bar of a chain with a missing category fails each time, in the page's own error report.
  for (int i = 0; i < 2; ++i) EXPECT_THROW(article_navigation(values, {"3", "99"}), Failure);
  EXPECT_EQ(newssource(values, "Wire"), "Wire");  // no such source: kept as well
  site.db().execute("DROP TABLE SourceManage");
  EXPECT_EQ(newssource(values, "Wire"), "Wire");
  for (int i = 0; i < 2; ++i) EXPECT_EQ(newssource(values, "Other"), "");
  EXPECT_EQ(occurrences(page.errors(), "Routine : OrvoPronewssave.newssource"), 2u)
      << page.errors();
  site.db().execute("INSERT INTO Config (WordSize) VALUES (12)");
  EXPECT_EQ(values.word_size(), 12);
}

}  // namespace
}  // namespace orvo::pages
