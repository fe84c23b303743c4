// Sessions kept in the database (table `SharedSession`), so that every
// server sharing it knows every session: a user logged in on one server is
// logged in on all. The table holds a digest of each id, never the id.
//
// A use of a session is written back only when the stored one is a few
// seconds old, so a page view is not always a database write; a session may
// thus end those few seconds early. Thread-safe; each call is one statement
// or one transaction on a connection lent by the server's pool.
#pragma once

#include <cstdint>
#include <optional>

#include "host/session_store.h"
#include "store/connection_pool.h"

namespace orvo::host {

class SharedSessionStore final : public SessionStore {
 public:
  // `pool` must outlive the store.
  explicit SharedSessionStore(store::ConnectionPool& pool) : pool_(pool) {}

  std::string create(SessionValues values, long timeout_minutes) override;
  std::optional<SessionValues> find(const std::string& id) override;
  void set_timeout(const std::string& id, long minutes) override;
  void erase(const std::string& id) override;
  void erase_user(const std::string& name, const std::string& except_id) override;
  void set_value(const std::string& id, const std::string& name, const std::string& value) override;

  // For tests: "now" in milliseconds since 1970; the database's clock when
  // unset, since the servers' own clocks may disagree.
  void set_now_for_testing(std::optional<std::int64_t> now_ms) { now_ = now_ms; }

 private:
  std::int64_t now(store::Database& db) const;

  store::ConnectionPool& pool_;
  std::optional<std::int64_t> now_;
};

}  // namespace orvo::host
