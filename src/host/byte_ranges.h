// Which bytes of a file a request's `Range` asks for (RFC 9110 14.1.2:
// "bytes=0-99", "bytes=100-", "bytes=-500", lists of them), and whether its
// `If-Range` still names the file as it is.
//
// Sizes and positions are 64-bit throughout: files over 4 GiB are cut as
// exactly as small ones. A Range is read without allocating.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string_view>

namespace orvo::host {

// Both ends included, as Content-Range writes them.
struct ByteRange {
  uint64_t first = 0, last = 0;
  uint64_t length() const { return last - first + 1; }
  bool operator==(const ByteRange&) const = default;
};

struct ByteRanges {
  // More parts than this is not a reader resuming or seeking but a request
  // built to make the answer cost more than the file.
  static constexpr size_t kMaxRanges = 16;

  enum class Outcome {
    whole_file,     // the header is ignored: a 200 with everything
    ranges,         // a 206 with `ranges()`
    unsatisfiable,  // a 416: nothing asked for lies inside the file
  };
  Outcome outcome = Outcome::whole_file;
  std::array<ByteRange, kMaxRanges> list{};
  size_t count = 0;

  // Ascending, none overlapping or touching another.
  std::span<const ByteRange> ranges() const { return {list.data(), count}; }
};

// The ranges of a file of `size` bytes that the `Range` value asks for.
// The whole file when the value is malformed, of another unit than
// "bytes", holds an int-range that ends before it begins, more than
// kMaxRanges ranges, or ranges that together (overlaps counted each time)
// are larger than the file. Overlapping and adjacent ranges are joined.
ByteRanges byte_ranges_of(std::string_view range, uint64_t size);

// Whether an `If-Range` value lets the ranges be sent: an entity tag that is
// `etag` exactly, or a date that is `last_modified` exactly (nullopt when the
// answer carries no Last-Modified, because the file is too new to be told
// apart by its date). The tag is weak only because a whole answer may go out
// compressed; ranges are always cut from the file's own bytes, which the tag
// names exactly, so the tag as sent back is taken.
bool if_range_holds(std::string_view if_range, std::string_view etag,
                    std::optional<std::time_t> last_modified);

}  // namespace orvo::host
