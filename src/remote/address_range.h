// IP addresses and address ranges (CIDR) as the remote fetch judges them.
//
// `parse_address` takes the strict textual forms of inet_pton: a dotted quad
// ("10.0.0.1", not "10.1" or "167772161") or an IPv6 address without a zone.
// `parse_address_range` takes such an address, "/" and a prefix length, or a
// bare address for a single host; bits set after the prefix are refused, so a
// typo such as "192.168.1.0/16" is not silently widened.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvo::remote {

struct IpAddress {
  enum class Family { v4, v6 };
  Family family = Family::v4;
  std::array<unsigned char, 16> bytes{};  // network order; an IPv4 address uses the first 4
};

struct AddressRange {
  IpAddress base;
  int prefix = 0;  // leading bits that must match
};

using AllowList = std::vector<AddressRange>;

std::optional<IpAddress> parse_address(std::string_view text);
std::optional<AddressRange> parse_address_range(std::string_view text);

// Every item must be an address range; the first that is not throws a
// Failure naming it.
AllowList parse_allow_list(const std::vector<std::string>& items);

// True when `address` is of the range's family and in it.
bool contains(const AddressRange& range, const IpAddress& address);

// The usual text of an address ("127.0.0.1", "::1").
std::string to_text(const IpAddress& address);

}  // namespace orvo::remote
