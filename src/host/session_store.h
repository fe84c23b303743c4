// Server-side sessions of the HTTP host. The browser holds only a random id
// (in a cookie); the values and the time-out stay here. Thread-safe: every
// request thread of the server shares one store.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "host/web_host.h"

namespace orvo::host {

using SessionValues = std::map<std::string, std::string>;

// The session time-out that a stored `STimeOut` setting means, in minutes:
// the setting itself, 20 when it is 0 or less, at most a year. The login and
// the page both apply this one rule.
long effective_timeout_minutes(long stored);

// Where the sessions of a server live. Each operation is atomic; all are
// thread-safe, since every request thread of the server shares one store.
class SessionStore {
 public:
  virtual ~SessionStore() = default;

  // A new session with its values; returns its id.
  virtual std::string create(SessionValues values, long timeout_minutes) = 0;
  // The values of a live session, which counts as a use of it; nullopt for an
  // unknown or timed-out id (a timed-out session is removed).
  virtual std::optional<SessionValues> find(const std::string& id) = 0;
  virtual void set_timeout(const std::string& id, long minutes) = 0;
  virtual void erase(const std::string& id) = 0;
  // Ends every session of the user `name` but `except_id` (after a password change).
  virtual void erase_user(const std::string& name, const std::string& except_id) = 0;
  // Sets one value of a live session (its stored password after a change).
  virtual void set_value(const std::string& id, const std::string& name,
                         const std::string& value) = 0;
};

// The sessions of one server, in its memory: gone when it stops.
class MemorySessionStore final : public SessionStore {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  std::string create(SessionValues values, long timeout_minutes) override;
  std::optional<SessionValues> find(const std::string& id) override;
  void set_timeout(const std::string& id, long minutes) override;
  void erase(const std::string& id) override;
  void erase_user(const std::string& name, const std::string& except_id) override;
  void set_value(const std::string& id, const std::string& name, const std::string& value) override;

  // For tests: the moment "now" is; the steady clock when unset.
  void set_now_for_testing(std::optional<TimePoint> now) { now_ = now; }

 private:
  struct Entry {
    SessionValues values;
    std::chrono::minutes timeout;
    TimePoint last_use;
  };
  TimePoint now() const { return now_ ? *now_ : std::chrono::steady_clock::now(); }
  void drop_expired(TimePoint now);

  std::mutex mutex_;
  std::unordered_map<std::string, Entry> sessions_;
  std::optional<TimePoint> now_;
};

// The session of one request, as the component sees it.
class StoredSession final : public Session {
 public:
  StoredSession(SessionStore& store, std::string id, SessionValues values)
      : store_(store), id_(std::move(id)), values_(std::move(values)) {}

  std::string value(std::string_view name) const override;
  void set_timeout(long minutes) override;

 private:
  SessionStore& store_;
  std::string id_;  // empty: the request has no session
  SessionValues values_;
};

}  // namespace orvo::host
