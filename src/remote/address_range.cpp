/*
 * Turns address and CIDR texts into bytes and tests addresses against them. Parsing a list runs
 * each item through the range parser, which parses the base address, then the prefix length, and
 * then refuses stray bits after the prefix. Matching works on the bytes alone, with the family
 * deciding how many of them count.
 */
#include "remote/address_range.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <charconv>

#include "base/failure.h"

namespace orvo::remote {

namespace {

int width(IpAddress::Family family) {
  return family == IpAddress::Family::v4 ? 32 : 128;
}

std::optional<int> parse_prefix(std::string_view text, int max) {
  // from_chars alone would take a sign or stop early; only 1 to 3 digits make a length.
  if (text.empty() || text.size() > 3) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // "8x" stops before the end of the text and is refused, as is 33 for an IPv4 base, whose limit
  // is 32.
  if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > max)
    return std::nullopt;
  return value;
}

bool bits_after_prefix_clear(const AddressRange& range) {
  const int total = width(range.base.family);
  for (int bit = range.prefix; bit < total; ++bit)
    if (range.base.bytes[bit / 8] & (0x80 >> (bit % 8))) return false;
  return true;
}

}  // namespace

// IPv4 is tried first, matching the default family; its unused last 12 bytes stay zero.
std::optional<IpAddress> parse_address(std::string_view text) {
  const std::string s(text);  // inet_pton needs a terminated string
  IpAddress a;
  if (inet_pton(AF_INET, s.c_str(), a.bytes.data()) == 1) return a;
  a.family = IpAddress::Family::v6;
  if (inet_pton(AF_INET6, s.c_str(), a.bytes.data()) == 1) return a;
  return std::nullopt;
}

std::optional<AddressRange> parse_address_range(std::string_view text) {
  const size_t slash = text.find('/');
  const auto base = parse_address(text.substr(0, slash));
  if (!base) return std::nullopt;
  // Starts at the full width, 32 or 128, which stands for a single host when there is no slash and
  // is the upper limit for a given prefix.
  AddressRange range{*base, width(base->family)};
  if (slash != std::string_view::npos) {
    const auto prefix = parse_prefix(text.substr(slash + 1), range.prefix);
    if (!prefix) return std::nullopt;
    range.prefix = *prefix;
  }
  if (!bits_after_prefix_clear(range)) return std::nullopt;
  return range;
}

AllowList parse_allow_list(const std::vector<std::string>& items) {
  AllowList list;
  for (const std::string& item : items) {
    const auto range = parse_address_range(item);
    if (!range)
      throw Failure(failure_number::kInvalidArgument,
                    "\"" + item +
                        "\" is not an address range: give an IPv4 or IPv6 address, \"/\" and a "
                        "prefix length, with no bits set after the prefix (10.0.0.0/8, fd00::/8)");
    list.push_back(*range);
  }
  return list;
}

// Families are never mixed: an IPv4-mapped IPv6 address does not match an IPv4 range here, so
// callers such as `may_connect` extract the IPv4 address first.
bool contains(const AddressRange& range, const IpAddress& address) {
  if (range.base.family != address.family) return false;
  const int whole = range.prefix / 8;
  for (int i = 0; i < whole; ++i)
    if (range.base.bytes[i] != address.bytes[i]) return false;
  const int rest = range.prefix % 8;
  // Needed before the masked compare: a /128 has 16 whole bytes, and index 16 would lie past the
  // array.
  if (rest == 0) return true;
  const auto mask = static_cast<unsigned char>(0xff << (8 - rest));
  return (range.base.bytes[whole] & mask) == (address.bytes[whole] & mask);
}

std::string to_text(const IpAddress& address) {
  // Sized for the longest IPv6 text with its terminator, so an IPv4 text fits as well.
  char text[INET6_ADDRSTRLEN] = {};
  const int family = address.family == IpAddress::Family::v4 ? AF_INET : AF_INET6;
  inet_ntop(family, address.bytes.data(), text, sizeof text);
  return text;
}

}  // namespace orvo::remote
