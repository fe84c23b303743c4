/*
 * Polls the publish queue in a background thread and turns successive snapshots into latencies,
 * counts and samples. run() notes how many changes were handed over, reads the table without
 * holding the lock, then passes the rows to absorb(), which compares them with the previous read.
 * The callers' methods and the thread share their state under mutex_, and changed_ wakes
 * wait_drained() after a read or a failure.
 */
#include "queue_watch.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "store/database.h"

namespace orvo::bench {

QueueWatch::QueueWatch(const std::string& database, std::chrono::milliseconds poll) : poll_(poll) {
  // Opened here so that a wrong address fails the caller, not the thread.
  store::Database::open(database);
  // Started last, when the members that run() uses are built; the address is copied because the
  // thread may outlive the caller's string.
  thread_ = std::jthread([this, database](std::stop_token stop) { run(stop, database); });
}

void QueueWatch::change(Clock::time_point answered, std::int64_t database_ms) {
  std::lock_guard lock(mutex_);
  // The key is the count before this change, so a read that noted handed_ == 3 may settle keys 0,
  // 1 and 2.
  pending_.emplace(handed_++, Pending{database_ms, answered});
}

// A failed read ends the wait early, also with false. With nothing handed over, it still needs one
// read that found the queue empty.
bool QueueWatch::wait_drained(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] {
    return !failure_.empty() ||
           (pending_.empty() && empty_after_ == static_cast<std::int64_t>(handed_));
  }) && failure_.empty();
}

std::vector<double> QueueWatch::latencies_ms() const {
  std::lock_guard lock(mutex_);
  return latencies_ms_;
}

size_t QueueWatch::unsettled() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

std::vector<QueueWatch::Sample> QueueWatch::samples() const {
  std::lock_guard lock(mutex_);
  return samples_;
}

std::set<std::string> QueueWatch::take_keys_seen() {
  std::lock_guard lock(mutex_);
  // A key still queued comes back with the next read.
  return std::exchange(keys_seen_, {});
}

std::string QueueWatch::failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

long QueueWatch::polls() const {
  std::lock_guard lock(mutex_);
  return polls_;
}

void QueueWatch::run(std::stop_token stop, std::string database) {
  try {
    store::Database db = store::Database::open(database);
    // A stop is noticed only between rounds, so destruction can wait out a sleep and a read.
    for (auto next = Clock::now(); !stop.stop_requested(); next += poll_) {
      std::this_thread::sleep_until(next);
      // A change handed over while the read runs may have committed after
      // the read's snapshot: only those handed over before it count.
      std::uint64_t handed_before = 0;
      {
        std::lock_guard lock(mutex_);
        handed_before = handed_;
      }
      std::map<std::string, Entry> rows;
      for (store::Cursor c = db.query("SELECT PageKey, Enqueued, Version FROM PublishQueue");
           !c.eof(); c.next())
        rows[c.field(0).text()] = {c.field(1).integer(), c.field(2).integer()};
      absorb(rows, handed_before, Clock::now());
      // A slow read is not made up for by a burst of them.
      if (Clock::now() > next + poll_) next = Clock::now();
    }
  } catch (const std::exception& e) {
    std::lock_guard lock(mutex_);
    failure_ = std::string("reading the publish queue failed: ") + e.what();
    changed_.notify_all();
  }
}

void QueueWatch::absorb(const std::map<std::string, Entry>& rows, std::uint64_t handed_before,
                        Clock::time_point read_at) {
  // Stays at the maximum for an empty queue, which lets the eligible changes settle.
  std::int64_t oldest = std::numeric_limits<std::int64_t>::max();
  for (const auto& [key, entry] : rows) oldest = std::min(oldest, entry.enqueued);
  std::lock_guard lock(mutex_);
  ++polls_;
  for (const auto& [key, entry] : rows) {
    keys_seen_.insert(key);
    const auto was = entries_.find(key);
    if (was == entries_.end()) {
      enqueues_ += entry.version;
    } else if (was->second.enqueued != entry.enqueued) {
      // Written and enqueued anew between the two reads.
      ++settled_;
      enqueues_ += entry.version;
    } else {
      // Version 3 followed by 5 adds two; a lower version adds nothing.
      enqueues_ += std::max<std::int64_t>(0, entry.version - was->second.version);
    }
  }
  for (const auto& [key, entry] : entries_)
    if (!rows.contains(key)) ++settled_;
  // Replaced only after both loops have compared against the previous read.
  entries_ = rows;
  for (auto it = pending_.begin(); it != pending_.end() && it->first < handed_before;) {
    // With the oldest entry at 1000, a change at 999 settles but one at 1000 waits, as that entry
    // may be its own.
    if (it->second.database_ms < oldest) {
      latencies_ms_.push_back(
          std::chrono::duration<double, std::milli>(read_at - it->second.answered).count());
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  // If a sixth change arrives during a read begun at five, this becomes 5 and wait_drained() needs
  // another empty read.
  if (rows.empty()) empty_after_ = static_cast<std::int64_t>(handed_before);
  samples_.push_back({read_at, static_cast<std::int64_t>(rows.size()), enqueues_, settled_});
  changed_.notify_all();
}

}  // namespace orvo::bench
