#include "base/json_text.h"

#include <gtest/gtest.h>

namespace orvo::text {
namespace {

TEST(JsonText, StringsAreValidJsonAndEndNoScript) {
  const struct {
    std::string in, json;
  } cases[] = {
      {"", "\"\""},
      {"live 体育 Écoles", "\"live 体育 Écoles\""},
      {"say \"hi\" a\\b", "\"say \\\"hi\\\" a\\\\b\""},
      {"line\r\nnext\ttab\x01\x7F", "\"line\\r\\nnext\\ttab\\u0001\\u007f\""},
      {"</script>&", "\"\\u003c/script\\u003e\\u0026\""},
      {"a\xE2\x80\xA8"
       "b\xE2\x80\xA9",
       "\"a\\u2028b\\u2029\""},
      {"\xF0\x9F\x93\xB0", "\"\xF0\x9F\x93\xB0\""},  // four bytes, kept
      // Not UTF-8: a stray byte, a cut sequence, an overlong "/", a surrogate.
      {"a\xFFz", "\"a\\ufffdz\""},
      {"\xE4\xBD", "\"\\ufffd\\ufffd\""},
      {"\xC0\xAF", "\"\\ufffd\\ufffd\""},
      {"\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
  };
  for (const auto& c : cases) EXPECT_EQ(json_string(c.in), c.json) << c.in;
}

}  // namespace
}  // namespace orvo::text
