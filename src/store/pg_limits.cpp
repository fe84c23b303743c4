#include "store/pg_limits.h"

#include <libpq-fe.h>

#include <string_view>

namespace orvo::store {

namespace {

// A connect that gets no answer gives up after this, per address tried.
constexpr const char* kConnectSeconds = "10";

// Dead peers are noticed in about idle + interval * count seconds, on both
// ends: the server then ends the backend and frees what it held.
constexpr const char* kKeepaliveIdle = "30";
constexpr const char* kKeepaliveInterval = "10";
constexpr const char* kKeepaliveCount = "3";
// Sent data left unacknowledged this long (milliseconds) drops the connection.
constexpr const char* kUnacknowledgedMs = "60000";

struct SessionLimit {
  const char* name;
  const char* value;
};

// A writer waits 10 s at most for a row or key another holds, then fails.
// Statements get a minute: the longest are a bulk regeneration's reads of a
// category, far below it; schema upgrades lift it for themselves. A
// transaction left idle for a minute is a stopped server's: the server ends
// it, so its locks go.
constexpr SessionLimit kSessionLimits[] = {
    {"lock_timeout", "10s"},
    {"statement_timeout", "60s"},
    {"idle_in_transaction_session_timeout", "60s"},
    {"tcp_keepalives_idle", kKeepaliveIdle},
    {"tcp_keepalives_interval", kKeepaliveInterval},
    {"tcp_keepalives_count", kKeepaliveCount},
};

// The `options` value the address gives, "" when none or unreadable.
std::string options_of(const std::string& address) {
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(address.c_str(), &error);
  if (!options) {
    PQfreemem(error);
    return "";
  }
  std::string found;
  for (PQconninfoOption* o = options; o->keyword; ++o)
    if (std::string_view(o->keyword) == "options" && o->val) found = o->val;
  PQconninfoFree(options);
  return found;
}

}  // namespace

ConnectLimits connect_limits_for(const std::string& address) {
  ConnectLimits limits;
  limits.parameters = {
      {"connect_timeout", kConnectSeconds},  {"keepalives", "1"},
      {"keepalives_idle", kKeepaliveIdle},   {"keepalives_interval", kKeepaliveInterval},
      {"keepalives_count", kKeepaliveCount}, {"tcp_user_timeout", kUnacknowledgedMs}};
  const std::string own = options_of(address);
  for (const SessionLimit& l : kSessionLimits)
    if (own.find(l.name) == std::string::npos)
      limits.session_settings += std::string("SET ") + l.name + " = '" + l.value + "';";
  return limits;
}

}  // namespace orvo::store
