// Which addresses a remote fetch may connect to: public ones, and those the
// installation's allow list names. Loopback, private, shared, link-local,
// unique-local, multicast and reserved addresses are not public, so an article
// body cannot make the server read its own or its network's services.
//
// An IPv6 address that carries an IPv4 address (IPv4-mapped ::ffff:0:0/96,
// IPv4-compatible ::/96, NAT64 64:ff9b::/96) is judged by that IPv4 address.
#pragma once

#include <optional>

#include "remote/address_range.h"

namespace orvo::remote {

// The IPv4 address that an IPv6 address stands for, if any.
std::optional<IpAddress> embedded_ipv4(const IpAddress& address);

bool is_public(const IpAddress& address);

// True when the allow list holds the address (or the IPv4 address it
// carries), or else when the address is public.
bool may_connect(const IpAddress& address, const AllowList& allow);

}  // namespace orvo::remote
