// Watches a served instance's publish queue (table PublishQueue) from a
// connection of its own, in a thread that reads the whole queue every
// `poll`, to time how long a change takes to reach the public pages.
//
// A change is handed over with the moment its answer came and the
// database's clock read right after (`store::database_now_ms`); it is
// settled at the first read that finds no entry enqueued at or before that
// clock time: every page that the change enqueued has been written by then.
// An entry keeps the time of its first enqueue, so a page enqueued again
// before it was written holds back the changes that came before too.
//
// Between reads it follows the entries: a key that appears, or whose
// version counts up, is that many enqueues; a key that goes, or comes back
// with a new first-enqueue time, is one entry settled. An entry made and
// written between two reads is seen by neither count, so both are lower
// bounds.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace orvo::bench {

class QueueWatch {
 public:
  using Clock = std::chrono::steady_clock;

  struct Sample {
    Clock::time_point at;
    std::int64_t length = 0;
    std::int64_t enqueues = 0, settled = 0;  // seen so far
  };

  // `database`: the instance's address (a SQLite file or postgresql://).
  // Starts the thread at once; throws when the database cannot be opened.
  QueueWatch(const std::string& database, std::chrono::milliseconds poll);
  ~QueueWatch() = default;
  QueueWatch(const QueueWatch&) = delete;
  QueueWatch& operator=(const QueueWatch&) = delete;

  // A change whose answer came at `answered`, `database_ms` the database's
  // clock read after that.
  void change(Clock::time_point answered, std::int64_t database_ms);

  // Waits until every change handed over is settled and a read found the
  // queue empty after that; false when `timeout` passed first.
  bool wait_drained(std::chrono::milliseconds timeout);

  // Milliseconds from answer to settling, of the changes settled so far.
  std::vector<double> latencies_ms() const;
  size_t unsettled() const;
  std::vector<Sample> samples() const;
  // The keys seen in the queue since the last call (cleared by it).
  std::set<std::string> take_keys_seen();
  // The first failure of a read ("" when none); the thread stops at it.
  std::string failure() const;
  // Reads made so far.
  long polls() const;

 private:
  struct Entry {
    std::int64_t enqueued = 0, version = 0;
  };
  struct Pending {
    std::int64_t database_ms = 0;
    Clock::time_point answered;
  };

  void run(std::stop_token stop, std::string database);
  // Follows the rows of one read and settles what they allow.
  void absorb(const std::map<std::string, Entry>& rows, std::uint64_t handed_before,
              Clock::time_point read_at);

  const std::chrono::milliseconds poll_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::multimap<std::uint64_t, Pending> pending_;  // by the order they were handed over
  std::uint64_t handed_ = 0;
  std::vector<double> latencies_ms_;
  std::map<std::string, Entry> entries_;
  std::set<std::string> keys_seen_;
  std::vector<Sample> samples_;
  std::int64_t enqueues_ = 0, settled_ = 0;
  // Changes handed over before the start of the last read that found the
  // queue empty; -1 before any such read.
  std::int64_t empty_after_ = -1;
  long polls_ = 0;
  std::string failure_;
  std::jthread thread_;  // last: it stops before the rest goes
};

}  // namespace orvo::bench
