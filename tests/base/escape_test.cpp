/*
 * Checks the escapers that put values into scripts, attributes, links and headers. Plain text must
 * pass through the four page escapers unchanged, and then each table gives the exact output for
 * characters that would end a string, split a link or start code.
 */
#include "base/escape.h"

#include <gtest/gtest.h>

namespace orvo::text {
namespace {

// Ordinary values come out of every page escaper byte for byte.
TEST(Escape, OrdinaryTextIsLeftAsTyped) {
  for (const char* ordinary : {"Sports", "3,17", "体育 新闻, 国内", "Écoles 2005", "a-b_c.d~e",
                               "news/sports/20050301", ""}) {
    EXPECT_EQ(escape_js_string(ordinary), ordinary);
    EXPECT_EQ(escape_js_in_attribute(ordinary), ordinary);
    EXPECT_EQ(encode_link_component(ordinary), ordinary);
    EXPECT_EQ(link_address(ordinary), ordinary);
  }
}

// Quotes, angle brackets, ampersands, backticks and control characters become hex escapes, so the
// result holds nothing that HTML would read as markup. U+2028 and U+2029 are escaped too, because
// older JavaScript treats them as line ends inside a string.
TEST(Escape, JavaScriptStrings) {
  const struct {
    std::string in, js;
  } cases[] = {
      {"it's", "it\\x27s"},
      {"say \"hi\"", "say \\x22hi\\x22"},
      {"a\\b", "a\\\\b"},
      {"</script><img src=x>", "\\x3C/script\\x3E\\x3Cimg src=x\\x3E"},
      {"a&b", "a\\x26b"},
      {"`${x}`", "\\x60${x}\\x60"},
      {"line\r\nnext\ttab", "line\\x0D\\x0Anext\\x09tab"},
      {"\x7F", "\\x7F"},
      {"a\xE2\x80\xA8"
       "b\xE2\x80\xA9"
       "c",
       "a\\u2028b\\u2029c"},
      {"\xE2\x80\xA6", "\xE2\x80\xA6"},  // another character of the same block stays
  };
  for (const auto& c : cases) {
    EXPECT_EQ(escape_js_string(c.in), c.js) << c.in;
    EXPECT_EQ(escape_js_in_attribute(c.in), c.js) << c.in;  // nothing left for the attribute
  }
}

// The link form keeps spaces, commas, slashes, colons and non-ASCII letters readable, while the
// header form encodes them: a/b stays a/b in a link but becomes a%2Fb in a header. Both encode CR
// and LF, so a value cannot begin a new header line.
TEST(Escape, LinkComponentsAndHeaderComponents) {
  const struct {
    std::string in, link, header;
  } cases[] = {
      {"Sports", "Sports", "Sports"},
      {"体育 新闻, 国内", "体育 新闻, 国内",
       "%E4%BD%93%E8%82%B2%20%E6%96%B0%E9%97%BB%2C%20%E5%9B%BD%E5%86%85"},
      {"a&exe=del", "a%26exe%3Ddel", "a%26exe%3Ddel"},
      {"100%+1#top?", "100%25%2B1%23top%3F", "100%25%2B1%23top%3F"},
      {"\"><img src=x>'", "%22%3E%3Cimg src%3Dx%3E%27", "%22%3E%3Cimg%20src%3Dx%3E%27"},
      {"a\\b`c", "a%5Cb%60c", "a%5Cb%60c"},
      {"1\r\nSet-Cookie: x", "1%0D%0ASet-Cookie: x", "1%0D%0ASet-Cookie%3A%20x"},
      {"a/b", "a/b", "a%2Fb"},
      {"-._~", "-._~", "-._~"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encode_link_component(c.in), c.link) << c.in;
    EXPECT_EQ(encode_url_component(c.in), c.header) << c.in;
  }
}

// The scheme is judged as a browser reads it: case, leading blanks or control characters, and tabs
// or line breaks inside the name make no difference. A colon after the question mark, as in
// story.htm?at=10:30, does not make a scheme.
TEST(Escape, LinkAddressesThatRunCodeBecomeHash) {
  const struct {
    const char* url;
    const char* href;
  } cases[] = {
      {"http://other.example/story?a=1&b=2", "http://other.example/story?a=1&b=2"},
      {"HTTPS://other.example/", "HTTPS://other.example/"},
      {"ftp://files.example/a", "ftp://files.example/a"},
      {"mailto:desk@example.org", "mailto:desk@example.org"},
      {"../story.htm", "../story.htm"},
      {"//other.example/x", "//other.example/x"},
      {"story.htm?at=10:30", "story.htm?at=10:30"},
      {"javascript:alert(1)", "#"},
      {"JavaScript:alert(1)", "#"},
      {"  java\tscr\nipt:alert(1)", "#"},
      {"\x01javascript:alert(1)", "#"},
      {"vbscript:msgbox(1)", "#"},
      {"data:text/html,<script>alert(1)</script>", "#"},
  };
  for (const auto& c : cases) EXPECT_EQ(link_address(c.url), c.href) << c.url;
}

}  // namespace
}  // namespace orvo::text
