/*
 * Writes texts as length-prefixed records and reads them back by jumping from length to length,
 * without searching the texts for a separator.
 */
#include "base/packed_text.h"

#include <charconv>

#include "base/failure.h"

namespace orvo::text {

std::string pack(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) {
    out += std::to_string(t.size());
    out += ':';
    out += t;
  }
  return out;
}

std::vector<std::string> unpack(std::string_view packed) {
  std::vector<std::string> texts;
  while (!packed.empty()) {
    size_t length = 0;
    const auto [end, error] = std::from_chars(packed.data(), packed.data() + packed.size(), length);
    const size_t digits = static_cast<size_t>(end - packed.data());
    // The length must be followed by ":" and fit in what is left.
    if (error != std::errc() || digits == 0 || digits >= packed.size() || *end != ':' ||
        length > packed.size() - digits - 1)
      throw Failure(failure_number::kInvalidArgument, "a packed text list is damaged");
    // {"ab", ""} packs to "2:ab0:": the first text starts at offset 2 and the next record at 4. An
    // empty list packs to "" and comes back empty.
    texts.emplace_back(packed.substr(digits + 1, length));
    packed.remove_prefix(digits + 1 + length);
  }
  return texts;
}

}  // namespace orvo::text
