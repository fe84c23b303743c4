#include "base/html_text.h"

#include <gtest/gtest.h>

namespace orvo::text {
namespace {

// The readings that feeds, messages and the search index rely on, the odd
// markup included, so that a faster reading keeps every one of them.
TEST(HtmlText, ReadsTagsEntitiesAndWhiteSpace) {
  const struct {
    std::string html, text;
  } cases[] = {
      {"<p>a&nbsp;&lt;b&gt;</p>\r\n\t<p>c</p>", "a <b> c"},
      {"a<br>b", "a b"},
      {"a > b", "a > b"},  // a '>' outside a tag stays and leaves a space
      {"a>b", "a> b"},
      {"a <b unclosed", "a"},  // an unclosed tag runs to the end
      {"a<<b>c", "a c"},
      {"&amp;lt;", "&lt;"},  // the '&' read from "&amp;" is not read again
      {"&amp;amp;", "&amp;"},
      {"&quot;x&#39;&gt;&lt", "\"x'>&lt"},
      {"&&nbsp;;&", "& ;&"},
      {"&nbsp;&nbsp;a&nbsp; \n b&nbsp;", "a b"},
      {"  \t\r\n ", ""},
      {"<p>", ""},
      {"", ""},
      {"<b>Écoles</b>&nbsp;体育", "Écoles 体育"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_of_html(c.html), c.text) << c.html;
}

}  // namespace
}  // namespace orvo::text
