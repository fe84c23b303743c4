// The public site's address as `Config.YourDomain` holds it: a host name, an
// IPv4 address or a bracketed IPv6 address, with an optional ":port".
// Navigation links are "http://" + address, so nothing else may pass.
#pragma once

#include <string_view>

namespace orvo::site {

bool site_address(std::string_view address);

}  // namespace orvo::site
