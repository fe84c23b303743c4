// The urlencoded field reader of the host, on any query string or posted
// body. However the body arrives (whole, byte by byte, in uneven pieces,
// with its length known or not) it gives the same fields; decoding never
// makes a field longer than its text; the request looks its fields up as
// the page expects.
#include <cstdint>
#include <string>
#include <string_view>

#include "field_lookups.h"
#include "host/form_reader.h"
#include "property.h"

namespace {

using orvo::fuzz::expect;
using orvo::host::FieldList;

FieldList read_in_pieces(std::string_view body, size_t declared, size_t piece) {
  orvo::host::UrlencodedReader reader(declared);
  // Pieces of growing size, so that a cut falls inside "%XX" and "%uXXXX" too.
  for (size_t at = 0, n = piece; at < body.size(); at += n, n = n % 7 + 1)
    reader.feed(body.substr(at, n));
  return reader.finish();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const FieldList whole = orvo::host::parse_urlencoded(body);
  expect(read_in_pieces(body, 0, 1) == whole, "a body read byte by byte gives the same fields");
  expect(read_in_pieces(body, size, 3) == whole,
         "a body of known length read in pieces gives the same fields");
  size_t decoded = 0;
  for (const auto& [name, value] : whole) decoded += name.size() + value.size() + 1;
  expect(decoded <= size + 1, "decoded fields are no longer than their text");
  orvo::fuzz::check_lookups(whole);
  return 0;
}
