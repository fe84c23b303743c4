// Address ranges and the judgement of which addresses a remote fetch may reach.
#include "remote/address_check.h"

#include <gtest/gtest.h>

#include "base/failure.h"

namespace orvo::remote {
namespace {

// Throws on text that does not parse, so a typing error in a table fails the test with the bad
// text instead of dereferencing an empty optional.
IpAddress ip(const char* text) {
  const auto a = parse_address(text);
  if (!a) throw std::invalid_argument(text);
  return *a;
}

TEST(AddressRange, ParsesStrictCidrsOnly) {
  struct Case {
    const char* text;
    bool valid;
  };
  for (const Case c : std::initializer_list<Case>{
           {"10.0.0.0/8", true},
           {"127.0.0.0/8", true},
           {"192.168.1.7", true},  // a single host
           {"192.168.1.7/32", true},
           {"0.0.0.0/0", true},
           {"fd00::/8", true},
           {"::1", true},
           {"::/0", true},
           {"::ffff:10.0.0.0/104", true},
           {"2001:db8::/128", true},
           {"", false},
           {"/8", false},
           {"10.0.0.0/", false},
           {"10.0.0.0/33", false},
           {"fd00::/129", false},
           {"10.0.0.0/-1", false},
           {"10.0.0.0/+8", false},
           {"10.0.0.0/8x", false},
           {"10.0.0.0/8/8", false},
           {"10.0.0.0/0008", false},
           {"10.0.0.0 /8", false},
           {" 10.0.0.0/8", false},
           {"10.1.2.3/8", false},  // bits set after the prefix
           {"192.168.1.0/16", false},
           {"fd00::1/8", false},
           {"10.1/16", false},  // inet_aton's short forms are no CIDR
           {"167772160/8", false},
           {"0x0a.0.0.0/8", false},
           {"localhost/8", false},
           {"fe80::1%eth0/128", false},
           {"10.0.0.256/32", false},
       })
    EXPECT_EQ(parse_address_range(c.text).has_value(), c.valid) << c.text;
}

TEST(AddressRange, ContainsComparesThePrefixBitsOfOneFamily) {
  struct Case {
    const char* range;
    const char* address;
    bool in;
  };
  for (const Case c : std::initializer_list<Case>{
           {"10.0.0.0/8", "10.255.1.2", true},
           {"10.0.0.0/8", "11.0.0.0", false},
           {"172.16.0.0/12", "172.31.255.255", true},
           {"172.16.0.0/12", "172.32.0.0", false},
           {"100.64.0.0/10", "100.127.0.1", true},
           {"100.64.0.0/10", "100.128.0.1", false},
           {"192.168.1.7", "192.168.1.7", true},
           {"192.168.1.7", "192.168.1.8", false},
           {"0.0.0.0/0", "203.0.113.9", true},
           {"0.0.0.0/0", "::1", false},  // another family
           {"::/0", "10.0.0.1", false},
           {"fe80::/10", "febf::1", true},
           {"fe80::/10", "fec0::1", false},
           {"fd00::/8", "fd12:3456::1", true},
       })
    EXPECT_EQ(contains(*parse_address_range(c.range), ip(c.address)), c.in)
        << c.range << " " << c.address;
}

// One bad item refuses the whole list, although the item before it is valid; 40 is more than the
// 32 bits of an IPv4 address.
TEST(AddressRange, AMalformedAllowListNamesTheBadItem) {
  EXPECT_EQ(parse_allow_list({"10.0.0.0/8", "fd00::/8"}).size(), 2u);
  try {
    parse_allow_list({"10.0.0.0/8", "10.0.0.0/40"});
    // FAIL returns from the test and throws nothing by default, so the handler below does not
    // catch it.
    FAIL() << "no failure";
  } catch (const Failure& f) {
    EXPECT_NE(std::string(f.what()).find("\"10.0.0.0/40\" is not an address range"),
              std::string::npos)
        << f.what();
  }
}

TEST(AddressCheck, NonPublicAddressesAreRefusedUnlessAllowed) {
  const AllowList none;
  const AllowList loopback = parse_allow_list({"127.0.0.0/8"});
  const AllowList intranet = parse_allow_list({"10.1.0.0/16", "fd00::/8", "::1"});
  struct Case {
    const char* address;
    bool is_public;
    bool with_loopback;  // under 127.0.0.0/8
    bool with_intranet;  // under 10.1.0.0/16, fd00::/8, ::1
  };
  for (const Case c : std::initializer_list<Case>{
           // IPv4
           {"93.184.216.34", true, true, true},
           {"8.8.8.8", true, true, true},
           {"0.0.0.0", false, false, false},
           {"0.255.255.255", false, false, false},
           {"10.0.0.1", false, false, false},
           {"10.1.2.3", false, false, true},
           {"100.64.0.1", false, false, false},
           {"100.127.255.255", false, false, false},
           {"100.128.0.0", true, true, true},
           {"127.0.0.1", false, true, false},
           {"127.255.255.254", false, true, false},
           {"169.254.169.254", false, false, false},
           {"172.16.0.1", false, false, false},
           {"172.31.255.255", false, false, false},
           {"172.32.0.1", true, true, true},
           {"192.0.0.8", false, false, false},
           {"192.0.1.1", true, true, true},
           {"192.168.0.1", false, false, false},
           {"198.18.0.1", false, false, false},
           {"198.19.255.255", false, false, false},
           {"198.20.0.1", true, true, true},
           {"224.0.0.1", false, false, false},
           {"239.255.255.250", false, false, false},
           {"240.0.0.1", false, false, false},
           {"255.255.255.255", false, false, false},
           {"223.255.255.255", true, true, true},
           // IPv6
           {"2606:2800:220:1:248:1893:25c8:1946", true, true, true},
           {"::", false, false, false},
           {"::1", false, false, true},
           {"fe80::1", false, false, false},
           {"febf:ffff::1", false, false, false},
           {"fec0::1", false, false, false},
           {"fc00::1", false, false, false},
           {"fd00::1", false, false, true},
           {"ff02::1", false, false, false},
           {"64:ff9b:1::1", false, false, false},
           // IPv6 carrying IPv4: judged by the IPv4 address
           {"::ffff:127.0.0.1", false, true, false},
           {"::ffff:7f00:1", false, true, false},
           {"::ffff:10.1.0.9", false, false, true},
           {"::ffff:169.254.169.254", false, false, false},
           {"::ffff:0.0.0.0", false, false, false},
           {"::ffff:93.184.216.34", true, true, true},
           {"::127.0.0.1", false, true, false},
           {"::192.168.0.1", false, false, false},
           {"::2", false, false, false},
           {"::93.184.216.34", true, true, true},
           {"64:ff9b::127.0.0.1", false, true, false},
           {"64:ff9b::10.0.0.1", false, false, false},
           {"64:ff9b::93.184.216.34", true, true, true},
       }) {
    const IpAddress a = ip(c.address);
    EXPECT_EQ(is_public(a), c.is_public) << c.address;
    // With an empty list, may_connect must agree exactly with is_public.
    EXPECT_EQ(may_connect(a, none), c.is_public) << c.address;
    EXPECT_EQ(may_connect(a, loopback), c.with_loopback) << c.address;
    EXPECT_EQ(may_connect(a, intranet), c.with_intranet) << c.address;
  }
}

TEST(AddressCheck, AnIpv6RangeAlsoCoversTheMappedForm) {
  EXPECT_TRUE(may_connect(ip("::ffff:127.0.0.1"), parse_allow_list({"::ffff:0:0/96"})));
  EXPECT_FALSE(may_connect(ip("127.0.0.1"), parse_allow_list({"::ffff:0:0/96"})));
  EXPECT_FALSE(may_connect(ip("::1"), parse_allow_list({"0.0.0.0/8"})));  // not ::0.0.0.1
  // The mapped form prints its last 32 bits in dotted notation, however the address was typed.
  EXPECT_EQ(to_text(ip("::ffff:7f00:1")), "::ffff:127.0.0.1");
}

}  // namespace
}  // namespace orvo::remote
