/*
 * Keeps sessions in a hash map in memory, keyed by random id, and ends them by idle time. One
 * mutex guards the map: the public operations lock it, and drop_expired relies on its caller
 * holding it, since one thread cannot lock a std::mutex twice. StoredSession answers from its own
 * copy of the values, so a later set_value in the store does not reach a request already under
 * way.
 */
#include "host/session_store.h"

#include <algorithm>

#include "base/text.h"
#include "store/password.h"

namespace orvo::host {

namespace {

constexpr long kDefaultTimeoutMinutes = 20;
// Far beyond any real setting, and far from overflowing the clock's arithmetic.
constexpr long kLongestTimeoutMinutes = 366L * 24 * 60;

}  // namespace

// A stored 0 or -5 gives 20, 45 stays 45, and 1000000 is cut to 527040.
long effective_timeout_minutes(long stored) {
  if (stored <= 0) return kDefaultTimeoutMinutes;
  return std::min(stored, kLongestTimeoutMinutes);
}

std::string MemorySessionStore::create(SessionValues values, long timeout_minutes) {
  std::string id = store::random_token(32);
  std::lock_guard lock(mutex_);
  const TimePoint t = now();
  // find removes a stale session only when its id is asked for, so this sweep keeps abandoned ones
  // from piling up.
  drop_expired(t);
  sessions_[id] = Entry{std::move(values), std::chrono::minutes(timeout_minutes), t};
  return id;
}

std::optional<SessionValues> MemorySessionStore::find(const std::string& id) {
  std::lock_guard lock(mutex_);
  const auto it = sessions_.find(id);
  if (it == sessions_.end()) return std::nullopt;
  const TimePoint t = now();
  // Strictly greater: with a time-out of 20 minutes, a session idle for exactly 20 minutes still
  // lives.
  if (t - it->second.last_use > it->second.timeout) {
    sessions_.erase(it);
    return std::nullopt;
  }
  it->second.last_use = t;
  return it->second.values;
}

void MemorySessionStore::set_timeout(const std::string& id, long minutes) {
  std::lock_guard lock(mutex_);
  if (const auto it = sessions_.find(id); it != sessions_.end())
    it->second.timeout = std::chrono::minutes(minutes);
}

void MemorySessionStore::erase(const std::string& id) {
  std::lock_guard lock(mutex_);
  sessions_.erase(id);
}

void MemorySessionStore::erase_user(const std::string& name, const std::string& except_id) {
  std::lock_guard lock(mutex_);
  std::erase_if(sessions_, [&](const auto& session) {
    const auto found = session.second.values.find("UserName");
    return session.first != except_id && found != session.second.values.end() &&
           found->second == name;
  });
}

void MemorySessionStore::set_value(const std::string& id, const std::string& name,
                                   const std::string& value) {
  std::lock_guard lock(mutex_);
  if (const auto it = sessions_.find(id); it != sessions_.end()) it->second.values[name] = value;
}

void MemorySessionStore::drop_expired(TimePoint t) {
  // erase already returns the next iterator, so only the other branch advances.
  for (auto it = sessions_.begin(); it != sessions_.end();)
    it = t - it->second.last_use > it->second.timeout ? sessions_.erase(it) : std::next(it);
}

std::string StoredSession::value(std::string_view name) const {
  for (const auto& [key, value] : values_)
    if (text::iequals(key, name)) return value;
  return "";
}

void StoredSession::set_timeout(long minutes) {
  if (!id_.empty()) store_.set_timeout(id_, minutes);
}

}  // namespace orvo::host
