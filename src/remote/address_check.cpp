#include "remote/address_check.h"

#include <algorithm>

namespace orvo::remote {

namespace {

// Parsed once; the table is immutable afterwards.
const AllowList& non_public_ranges() {
  static const AllowList ranges = parse_allow_list({
      "0.0.0.0/8",       // "this network"; 0.0.0.0 reaches the local host
      "10.0.0.0/8",      // private
      "100.64.0.0/10",   // shared address space (carrier NAT)
      "127.0.0.0/8",     // loopback
      "169.254.0.0/16",  // link-local, cloud metadata services
      "172.16.0.0/12",   // private
      "192.0.0.0/24",    // protocol assignments
      "192.168.0.0/16",  // private
      "198.18.0.0/15",   // benchmarking
      "224.0.0.0/4",     // multicast
      "240.0.0.0/4",     // reserved, and the broadcast address
      "::/128",          // unspecified
      "::1/128",         // loopback
      "64:ff9b:1::/48",  // local-use NAT64
      "fc00::/7",        // unique-local
      "fe80::/10",       // link-local
      "fec0::/10",       // the former site-local
      "ff00::/8",        // multicast
  });
  return ranges;
}

bool starts_with(const IpAddress& a, std::initializer_list<unsigned char> head) {
  return std::equal(head.begin(), head.end(), a.bytes.begin());
}

IpAddress last_four(const IpAddress& a) {
  IpAddress v4;
  std::copy(a.bytes.begin() + 12, a.bytes.end(), v4.bytes.begin());
  return v4;
}

bool in_any(const AllowList& ranges, const IpAddress& a) {
  return std::any_of(ranges.begin(), ranges.end(),
                     [&](const AddressRange& r) { return contains(r, a); });
}

}  // namespace

std::optional<IpAddress> embedded_ipv4(const IpAddress& a) {
  if (a.family != IpAddress::Family::v6) return std::nullopt;
  if (starts_with(a, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff})) return last_four(a);
  if (starts_with(a, {0, 0x64, 0xff, 0x9b, 0, 0, 0, 0, 0, 0, 0, 0})) return last_four(a);
  // :: and ::1 lie in ::/96 too, but are IPv6's own unspecified and loopback addresses.
  if (starts_with(a, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) &&
      !(starts_with(a, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) && a.bytes[15] <= 1))
    return last_four(a);
  return std::nullopt;
}

bool is_public(const IpAddress& a) {
  if (const auto v4 = embedded_ipv4(a)) return is_public(*v4);
  return !in_any(non_public_ranges(), a);
}

bool may_connect(const IpAddress& a, const AllowList& allow) {
  if (in_any(allow, a)) return true;
  if (const auto v4 = embedded_ipv4(a); v4 && in_any(allow, *v4)) return true;
  return is_public(a);
}

}  // namespace orvo::remote
