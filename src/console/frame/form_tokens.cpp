/*
 * Keeps each form token in a map under its session and moves it between fresh, running and done
 * under one mutex. `issue` adds a fresh token, `claim` sets it running or reports the article
 * already stored, and `settle` or `release` ends the run and wakes the waiting claims. A run that
 * ends in neither leaves later claims waiting until the time limit.
 */
#include "console/frame/form_tokens.h"

#include <algorithm>
#include <vector>

#include "store/password.h"

namespace orvo::console {

std::string MemoryFormTokens::issue(const std::string& session_id) {
  std::string token = store::random_token(16);
  std::lock_guard lock(mutex_);
  const Clock::time_point t = now();
  // Room is made before the new token goes in, so that the session's share still holds afterwards;
  // running tokens are not counted.
  forget_old(session_id, t);
  entries_[{session_id, token}] = Entry{State::kFresh, "", t, ++issued_};
  return token;
}

FormTokens::Claimed MemoryFormTokens::claim(const std::string& session_id,
                                            const std::string& token) {
  std::unique_lock lock(mutex_);
  const Key key{session_id, token};
  // A run that holds the token decides what this claim gets.
  const bool settled = settled_.wait_for(lock, kLongestRun, [&] {
    const auto found = entries_.find(key);
    return found == entries_.end() || found->second.state != State::kRunning;
  });
  // The wait gave up the mutex, so the entry may have been erased or changed meanwhile and is
  // looked up again.
  const auto found = entries_.find(key);
  if (!settled || found == entries_.end() || now() - found->second.issued > kLifetime)
    return {Claim::kUnknown, ""};
  if (found->second.state == State::kDone) return {Claim::kDone, found->second.news_id};
  found->second.state = State::kRunning;
  return {Claim::kRun, ""};
}

void MemoryFormTokens::settle(const std::string& session_id, const std::string& token,
                              std::string news_id) {
  {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find({session_id, token});
    if (found == entries_.end()) return;
    found->second.state = State::kDone;
    found->second.news_id = std::move(news_id);
  }
  // Claims for different tokens wait on the same condition variable, so waking just one could wake
  // the wrong one.
  settled_.notify_all();
}

void MemoryFormTokens::release(const std::string& session_id, const std::string& token) {
  {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find({session_id, token});
    if (found == entries_.end()) return;
    found->second.state = State::kFresh;
  }
  settled_.notify_all();
}

// Expired tokens go everywhere; a session over its share loses its oldest
// tokens that no run holds.
void MemoryFormTokens::forget_old(const std::string& session_id, Clock::time_point t) {
  std::vector<std::map<Key, Entry>::iterator> own;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.state != State::kRunning && t - it->second.issued > kLifetime) {
      it = entries_.erase(it);
      continue;
    }
    if (it->first.first == session_id && it->second.state != State::kRunning) own.push_back(it);
    ++it;
  }
  if (own.size() < kPerSession) return;
  std::sort(own.begin(), own.end(),
            [](const auto& a, const auto& b) { return a->second.serial < b->second.serial; });
  // Leaves room for one more: with 203 tokens `i` runs from 0 to 3, so four go and 199 stay.
  for (size_t i = 0; i + kPerSession <= own.size(); ++i) entries_.erase(own[i]);
}

}  // namespace orvo::console
