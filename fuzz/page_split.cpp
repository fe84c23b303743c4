// The split of an article body into its pages. The first byte of an input is
// the page size in characters (1 to 256), the rest the body. Whatever the
// body, no text is lost, added or moved: the pages joined give the body back,
// and a page cut by size ends at a "<BR>" after at least a page of text.
#include <cstdint>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "pages/article_pages.h"
#include "property.h"
#include "template/normalise.h"

namespace {

using orvo::fuzz::expect;
namespace utf8 = orvo::utf8;

std::string joined(const std::vector<std::string>& pages, const std::string& between) {
  std::string out;
  for (size_t i = 0; i < pages.size(); ++i) out += (i ? between : "") + pages[i];
  return out;
}

void check_split(const std::string& body, const std::string& marked, long word_size) {
  const std::vector<std::string> pages = orvo::pages::split_pages(body, marked, false, word_size);
  expect(!pages.empty(), "a body has at least one page");
  if (marked.find("[qx:page") != std::string::npos) {
    expect(joined(pages, "[qx:page]") == marked, "the pages between markers are the body");
    return;
  }
  if (body.find("<TABLE") != std::string::npos) {
    expect(pages.size() == 1 && pages[0] == body, "a body with a table is one page");
    return;
  }
  expect(joined(pages, "") == body, "the pages cut by size are the body");
  for (size_t i = 0; i + 1 < pages.size(); ++i) {
    expect(pages[i].ends_with("<BR>"), "a page cut by size ends at a <BR>");
    expect(utf8::length(pages[i]) >= static_cast<size_t>(word_size),
           "a page cut by size holds at least a page of text");
  }
}

void check_utf8(const std::string& text, size_t n) {
  const size_t length = utf8::length(text);
  const std::string first = utf8::prefix(text, n);
  expect(text.starts_with(first), "a prefix is the start of the text");
  expect(utf8::length(first) == std::min(n, length), "a prefix has the characters asked for");
  const size_t at = utf8::offset_of(text, n);
  expect(at == first.size(), "the offset of a character is the length of the prefix before it");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const long word_size = 1 + data[0];
  const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  expect(orvo::pages::split_pages(body, body, true, word_size) == std::vector<std::string>{body},
         "a body that is not paged is one page");
  check_split(body, body, word_size);
  check_split(body, orvo::tmpl::crul(body), word_size);
  check_utf8(body, static_cast<size_t>(word_size));
  return 0;
}
