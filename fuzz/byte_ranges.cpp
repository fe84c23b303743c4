// The static answer's readers of request fields: Range, If-Range and
// Accept-Encoding. Whatever a Range says, the ranges kept lie inside the
// file, ascending with gaps between them, at most 16 and together no larger
// than the file, for sizes from empty to the largest there is; codings are
// each named once.
#include "host/byte_ranges.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "host/content_coding.h"
#include "property.h"

namespace {

using orvo::fuzz::expect;
using orvo::host::ByteRanges;

void check_ranges(const std::string& text, uint64_t size) {
  const ByteRanges got = orvo::host::byte_ranges_of(text, size);
  if (got.outcome != ByteRanges::Outcome::ranges) {
    expect(got.count == 0, "only an answer of ranges holds any");
    return;
  }
  expect(got.count >= 1 && got.count <= ByteRanges::kMaxRanges, "1 to 16 ranges are kept");
  uint64_t total = 0;
  for (size_t i = 0; i < got.count; ++i) {
    const auto& range = got.list[i];
    expect(range.first <= range.last && range.last < size, "a range lies inside the file");
    expect(i == 0 || range.first > got.list[i - 1].last + 1,
           "ranges ascend with a gap between neighbours");
    expect(range.length() <= size - total, "the ranges together are no larger than the file");
    total += range.length();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const uint64_t file_size :
       {uint64_t{0}, uint64_t{1}, uint64_t{1000}, static_cast<uint64_t>(size),
        (uint64_t{1} << 32) + 5, std::numeric_limits<uint64_t>::max()})
    check_ranges(text, file_size);

  const orvo::host::CodingOrder order = orvo::host::codings_accepted(text);
  expect(order.count <= 2, "at most the two codings made are accepted");
  expect(order.count < 2 || order.order[0] != order.order[1], "a coding is accepted once");
  for (size_t i = 0; i < order.count; ++i)
    expect(order.order[i] != orvo::host::Coding::identity, "identity is not among the codings");

  std::string_view trimmed = text;
  trimmed.remove_prefix(std::min(trimmed.find_first_not_of(" \t"), trimmed.size()));
  trimmed.remove_suffix(trimmed.size() - (trimmed.find_last_not_of(" \t") + 1));
  if (trimmed.starts_with('"') || trimmed.starts_with("W/"))
    expect(orvo::host::if_range_holds(text, trimmed, std::nullopt), "a tag matches itself");
  else
    expect(!orvo::host::if_range_holds(text, "W/\"x\"", std::nullopt),
           "a date matches nothing without a Last-Modified");
  return 0;
}
