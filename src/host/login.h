// The site's login page, served by the HTTP host at /admin/index.htm, and
// the brake on repeated failed logins.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "store/connection_pool.h"

namespace orvo::host {

// The login form; `message` (plain text, escaped here) shows above it when not empty.
std::string login_page(std::string_view message);

// The stored credential of `name` when `password` is right, else nullopt.
// Looks it up on a connection of `db`; throws when it cannot.
std::optional<std::string> check_login(store::ConnectionPool& db, std::string_view name,
                                       std::string_view password);

// What the brake says to an attempt.
struct Admission {
  enum Kind {
    kAdmitted,  // go on; the slot is held until `end_attempt`
    kBusy,      // every free slot is held by attempts in flight: ask again soon
    kWait,      // failures set a wait, `wait_seconds` long still
  } kind = kAdmitted;
  long wait_seconds = 0;
};

// How an admitted attempt ended.
enum class LoginOutcome {
  kFailed,     // wrong name or password: counts
  kSucceeded,  // clears the account's records
  kUnchecked,  // the check itself failed: frees the slot, counts nothing
};

// The session time-out of new sessions: `Config.STimeOut` as
// `effective_timeout_minutes` reads it.
long session_timeout_minutes(store::ConnectionPool& db);

// Slows down guessing. Each attempt meets two records: its address's record
// of the account it names, and the account's record over every address
// (which holds off guesses spread over many addresses). A few failures are
// free; after them each further attempt must wait, twice as long after each
// new failure. An attempt in flight holds a slot of both records until it
// ends, so that parallel guesses meet the brake as serial ones do. A success
// clears the account's records and nothing else: another account's failures
// from the same address stay. A record is forgotten after an hour without
// attempts. Thread-safe.
class LoginThrottle {
 public:
  virtual ~LoginThrottle() = default;

  // Takes a slot for an attempt of `user` from `address`, or takes nothing
  // and says why not. An admitted attempt must be ended by `end_attempt`.
  virtual Admission begin_attempt(const std::string& address, const std::string& user) = 0;
  virtual void end_attempt(const std::string& address, const std::string& user,
                           LoginOutcome outcome) = 0;
};

// An address or account that tried nothing for this long starts afresh.
inline constexpr std::chrono::hours kBrakeForgetAfter{1};
// A slot held this long belongs to an attempt that will never end (its
// server stopped half-way): the check of a password takes far less.
inline constexpr std::chrono::minutes kAttemptLostAfter{1};
// The address that stands for every address in the account's record.
inline constexpr const char* kEveryAddress = "*";

// What the brake knows of one (address, account) or of one account; times
// from any fixed start.
struct BrakeRecord {
  int failures = 0;
  int in_flight = 0;
  std::chrono::milliseconds last_attempt{};
  std::chrono::milliseconds next_try{};
};

// The two records that one attempt meets.
struct BrakeRecords {
  BrakeRecord address;  // of this address and account
  BrakeRecord account;  // of this account over every address
};

// The brake's rule, for both stores. `brake_begin` takes a slot in both
// records at `now`, or leaves them as they were and says why not.
Admission brake_begin(BrakeRecords& r, std::chrono::milliseconds now);
void brake_end(BrakeRecords& r, LoginOutcome outcome, std::chrono::milliseconds now);
// Whether the record may be dropped at `now`: it would start afresh anyway.
bool brake_forgotten(const BrakeRecord& r, std::chrono::milliseconds now);

// The user name as the brake keys it: names beyond any stored one's length
// share a record, so that long made-up names cannot fill the brake's memory.
inline constexpr size_t kLongestBrakeUser = 100;
std::string brake_user(std::string_view name);

// The brake of one server, in its memory.
class MemoryLoginThrottle final : public LoginThrottle {
 public:
  Admission begin_attempt(const std::string& address, const std::string& user) override;
  void end_attempt(const std::string& address, const std::string& user,
                   LoginOutcome outcome) override;

  // For tests: the moment "now" is; the steady clock when unset.
  void set_now_for_testing(std::optional<std::chrono::milliseconds> now) { now_ = now; }
  // For tests: the records the table holds, the accounts' included.
  size_t size();

 private:
  using Key = std::pair<std::string, std::string>;  // address (or kEveryAddress), user
  std::chrono::milliseconds now() const;
  void forget_old(std::chrono::milliseconds now);
  void store(const Key& key, const BrakeRecord& r, std::chrono::milliseconds now);

  std::mutex mutex_;
  std::map<Key, BrakeRecord> records_;
  std::optional<std::chrono::milliseconds> now_;
};

}  // namespace orvo::host
