// How long a PostgreSQL connection may wait, on the server and on the wire,
// so that one stopped or cut-off server never holds up the others for long.
//
// For an address ("postgresql://..."): the libpq connection parameters that
// bound the connect and watch the socket (connect_timeout, keepalives), and
// the SET statements that bound lock waits, statements and idle transactions
// on the server. Each is a default: a parameter the address names itself
// wins, and so does a setting its `options` give ("-c lock_timeout=30s").
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orvo::store {

struct ConnectLimits {
  // libpq keywords and values, to come before the address's own.
  std::vector<std::pair<std::string, std::string>> parameters;
  // Statements run once the connection is open ("" when the address sets all).
  std::string session_settings;
};

ConnectLimits connect_limits_for(const std::string& address);

}  // namespace orvo::store
