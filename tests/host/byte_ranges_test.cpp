// Range headers read against a file's size: what is cut, joined, refused
// as unsatisfiable or ignored for the whole file; and If-Range.
#include "host/byte_ranges.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "host/conditional_get.h"

namespace orvo::host {
void PrintTo(const ByteRange& range, std::ostream* out) {
  *out << range.first << "-" << range.last;
}
}  // namespace orvo::host

namespace orvo::testing {
namespace {

using host::ByteRange;
using host::ByteRanges;
using Outcome = host::ByteRanges::Outcome;

constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
constexpr uint64_t k4GiB = uint64_t{1} << 32;
constexpr uint64_t k6GiB = uint64_t{6} << 30;

std::string repeated(const std::string& spec, int times, bool gaps = false) {
  std::string header = "bytes=";
  for (int i = 0; i < times; ++i) {
    if (i > 0) header += ",";
    header += gaps ? std::to_string(i * 10) + "-" + std::to_string(i * 10 + 1) : spec;
  }
  return header;
}

std::vector<ByteRange> gapped(int count) {
  std::vector<ByteRange> ranges;
  for (int i = 0; i < count; ++i)
    ranges.push_back({static_cast<uint64_t>(i * 10), static_cast<uint64_t>(i * 10 + 1)});
  return ranges;
}

struct RangeCase {
  std::string header;
  uint64_t size;
  Outcome outcome;
  std::vector<ByteRange> ranges;
};

TEST(ByteRanges, HeadersAreCutJoinedRefusedOrIgnored) {
  const Outcome whole = Outcome::whole_file, parts = Outcome::ranges, none = Outcome::unsatisfiable;
  const std::vector<RangeCase> cases = {
      // One range of each form; an end beyond the file stops at its end.
      {"bytes=0-499", 10000, parts, {{0, 499}}},
      {"bytes=9500-", 10000, parts, {{9500, 9999}}},
      {"bytes=-500", 10000, parts, {{9500, 9999}}},
      {"bytes=0-99999", 10000, parts, {{0, 9999}}},
      {"bytes=-20000", 10000, parts, {{0, 9999}}},
      {"bytes=9999-9999", 10000, parts, {{9999, 9999}}},
      {"bytes=0-", 10000, parts, {{0, 9999}}},
      {"BYTES=0-1", 10000, parts, {{0, 1}}},
      // Lists, with spaces and empty elements; sorted, overlaps and
      // neighbours joined.
      {"bytes=0-0,-1", 10000, parts, {{0, 0}, {9999, 9999}}},
      {"bytes= 200-299 ,\t0-99", 10000, parts, {{0, 99}, {200, 299}}},
      {"bytes=0-99,,200-299,", 10000, parts, {{0, 99}, {200, 299}}},
      {"bytes=500-600,601-999", 10000, parts, {{500, 999}}},
      {"bytes=500-700,601-999", 10000, parts, {{500, 999}}},
      {"bytes=0-49,40-59,100-109,60-60", 10000, parts, {{0, 60}, {100, 109}}},
      {"bytes=0-4,5-", 10, parts, {{0, 9}}},
      // What lies beyond the end is dropped; nothing left is a 416.
      {"bytes=20000-,0-9", 10000, parts, {{0, 9}}},
      {"bytes=10000-", 10000, none, {}},
      {"bytes=10000-20000,-0", 10000, none, {}},
      {"bytes=0-", 0, none, {}},
      {"bytes=-1", 0, none, {}},
      {"bytes=99999999999999999999999-", 10000, none, {}},
      {"bytes=0-99999999999999999999999", 100, parts, {{0, 99}}},
      // Built to cost: many copies of the file, more than 16 parts, or
      // parts that together exceed the file get the file once.
      {repeated("0-", 50), 10000, whole, {}},
      {repeated("0-", 2), 10000, whole, {}},
      {"bytes=0-59,40-99", 100, whole, {}},
      {repeated("", 16, true), 10000, parts, gapped(16)},
      {repeated("", 17, true), 10000, whole, {}},
      // Malformed, or of another unit.
      {"", 10000, whole, {}},
      {"bytes", 10000, whole, {}},
      {"bytes=", 10000, whole, {}},
      {"bytes=,", 10000, whole, {}},
      {"items=0-1", 10000, whole, {}},
      {"bytes 0-1", 10000, whole, {}},
      {"bytes=1-0", 10000, whole, {}},
      {"bytes=0-1,5-2", 10000, whole, {}},
      {"bytes=a-b", 10000, whole, {}},
      {"bytes=0x10-", 10000, whole, {}},
      {"bytes=--1", 10000, whole, {}},
      {"bytes=1-2-3", 10000, whole, {}},
      {"bytes=0-1;", 10000, whole, {}},
      {"bytes=-", 10000, whole, {}},
      {"bytes=0 - 1", 10000, whole, {}},
      {"bytes=0-1,x", 10000, whole, {}},
      // Past 4 GiB, up to the largest size there is.
      {"bytes=4294967296-4294967299", k6GiB, parts, {{k4GiB, k4GiB + 3}}},
      {"bytes=5000000000-", k6GiB, parts, {{5000000000, k6GiB - 1}}},
      {"bytes=-1", k6GiB, parts, {{k6GiB - 1, k6GiB - 1}}},
      {"bytes=0-1,4294967295-4294967296", k6GiB, parts, {{0, 1}, {k4GiB - 1, k4GiB}}},
      {"bytes=-5000000000", k4GiB, parts, {{0, k4GiB - 1}}},
      {"bytes=0-18446744073709551615", kMax, parts, {{0, kMax - 1}}},
      {"bytes=0-,1-", kMax, whole, {}},
      {"bytes=18446744073709551614-", kMax, parts, {{kMax - 1, kMax - 1}}},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.header + " of " + std::to_string(c.size));
    const ByteRanges got = host::byte_ranges_of(c.header, c.size);
    EXPECT_EQ(got.outcome, c.outcome);
    EXPECT_EQ(std::vector<ByteRange>(got.ranges().begin(), got.ranges().end()), c.ranges);
  }
}

TEST(ByteRanges, IfRangeHoldsForTheSameTagOrTheExactDate) {
  const std::string etag = "W/\"7-64-3e8\"";
  const std::time_t modified = 784111777;  // Sun, 06 Nov 1994 08:49:37 GMT
  struct Case {
    std::string if_range;
    std::optional<std::time_t> last_modified;
    bool holds;
  };
  const std::vector<Case> cases = {
      {etag, modified, true},
      {" " + etag + " ", std::nullopt, true},
      {"\"7-64-3e8\"", modified, false},
      {"W/\"7-64-3e9\"", modified, false},
      {"\"other\"", modified, false},
      {host::http_date(modified), modified, true},
      {"Sunday, 06-Nov-94 08:49:37 GMT", modified, true},
      {host::http_date(modified - 1), modified, false},
      {host::http_date(modified + 1), modified, false},
      // No Last-Modified was sent: no date can name this version.
      {host::http_date(modified), std::nullopt, false},
      {"yesterday", modified, false},
      {"", modified, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(host::if_range_holds(c.if_range, etag, c.last_modified), c.holds) << c.if_range;
}

}  // namespace
}  // namespace orvo::testing
