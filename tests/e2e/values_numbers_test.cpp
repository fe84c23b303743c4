// Numbers read from a request: only finite decimal texts count, and a value
// beyond the range of its type is held at the end of the range.
#include <gtest/gtest.h>

#include "news/list_fixture.h"

namespace orvo::testing {
namespace {

// The width the progress bar is first set to.
std::string first_width(const std::string& body) {
  constexpr std::string_view key = "<script>img2.width=";
  const size_t at = body.find(key);
  if (at == std::string::npos) return "none";
  const size_t start = at + key.size();
  return body.substr(start, body.find(';', start) - start);
}

TEST(ValuesNumbers, TheProgressCounterStartsOnlyAtARealNumber) {
  ListSite site;
  site.db().execute(
      "INSERT INTO IndexManage (IndexPath, IndexTemplet, AtUp) VALUES (?, 'front', 0)",
      {(site.root() / "index.htm").string()});
  site.publish({.title = "only"});
  const struct {
    const char* ix;
    const char* width;
  } cases[] = {
      {"", "0.00000"},
      {"1", "0.00000"},
      {"3", "1200.00000"},
      {"0x10", "0.00000"},  // not a decimal number
      {"inf", "0.00000"},
      {"nan", "0.00000"},
      // Held at the largest count that one more article still fits (2^63 - 2).
      {"1e300", "3689348814741910323200.00000"},
  };
  for (const auto& c : cases) {
    const auto run =
        site.as("admin", {{"result", "Ref"}, {"CategoryID", "17"}, {"reType", "5"}, {"ix", c.ix}});
    const std::string& body = run->response.body();
    EXPECT_EQ(first_width(body), c.width) << "ix=" << c.ix;
    EXPECT_EQ(body.find(" Error "), std::string::npos) << body;
  }
}

}  // namespace
}  // namespace orvo::testing
