// One-time tokens of the editor's forms, so that sending one form twice
// (Back and send again, a double click) stores its article once.
//
// Each editor page carries a fresh token of its session. A run of the
// administration page that carries one claims it first: the first claim
// runs, and settles the token with the article it stored, or releases it
// when nothing was stored (the corrected form may then be sent again). A
// claim while another run holds the token waits for that run to end (half
// an hour at most).
// Tokens live for a day at most, and at most `kPerSession` per session, in
// one server's memory or (SharedFormTokens) in the database that several
// servers share. Thread-safe.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace orvo::console {

class FormTokens {
 public:
  static constexpr size_t kPerSession = 200;
  static constexpr std::chrono::hours kLifetime{24};
  // A run that holds its token longer than this is taken to have been lost
  // (its end never reported); the waiting claim then sees an unknown token.
  static constexpr std::chrono::minutes kLongestRun{30};
  virtual ~FormTokens() = default;

  // A fresh token for a form shown to the session.
  virtual std::string issue(const std::string& session_id) = 0;

  enum class Claim {
    kRun,      // the caller runs the form and must `settle` or `release` the token
    kDone,     // the form was stored already: `news_id` names the article
    kUnknown,  // the session was never given this token (or it expired)
  };
  struct Claimed {
    Claim claim;
    std::string news_id;
  };
  virtual Claimed claim(const std::string& session_id, const std::string& token) = 0;

  // The run stored `news_id`: later claims see kDone.
  virtual void settle(const std::string& session_id, const std::string& token,
                      std::string news_id) = 0;
  // The run stored nothing: the next claim runs again.
  virtual void release(const std::string& session_id, const std::string& token) = 0;
};

// The tokens of one server, in its memory.
class MemoryFormTokens final : public FormTokens {
 public:
  using Clock = std::chrono::steady_clock;

  std::string issue(const std::string& session_id) override;
  Claimed claim(const std::string& session_id, const std::string& token) override;
  void settle(const std::string& session_id, const std::string& token,
              std::string news_id) override;
  void release(const std::string& session_id, const std::string& token) override;

  // For tests: the moment "now" is; the steady clock when unset.
  void set_now_for_testing(std::optional<Clock::time_point> now) { now_ = now; }

 private:
  enum class State { kFresh, kRunning, kDone };
  struct Entry {
    State state = State::kFresh;
    std::string news_id;
    Clock::time_point issued;
    std::uint64_t serial = 0;  // issue order, for a session's oldest
  };
  using Key = std::pair<std::string, std::string>;  // session, token
  Clock::time_point now() const { return now_ ? *now_ : Clock::now(); }
  void forget_old(const std::string& session_id, Clock::time_point now);

  std::mutex mutex_;
  std::condition_variable settled_;
  std::map<Key, Entry> entries_;
  std::optional<Clock::time_point> now_;
  std::uint64_t issued_ = 0;
};

}  // namespace orvo::console
