// What a page-writing worker thread of a regeneration run writes with.
//
// A clock need not be thread-safe, so workers read the run's through
// `SharedClock`, which lets one call at a time through. Their output goes to
// a `Recording` instead of the result page and the event log; the run
// replays each recording in article order, so the page reads as a one-thread
// run writes it.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "publish/desk.h"
#include "store/event_log.h"

namespace orvo::regen {

// The run's clock behind one lock; it must outlive this.
class SharedClock final : public Clock {
 public:
  explicit SharedClock(const Clock& clock) : clock_(clock) {}
  LocalTime now() const override;

 private:
  mutable std::mutex mutex_;
  const Clock& clock_;
};

// The result page text and the event-log entries of one piece of work, with
// the places where it flushed and what it counted (failures, pages not written).
class Recording final : public publish::Output, public store::EventLog {
 public:
  void write(std::string_view text) override { body_ += text; }
  void flush() override { flushes_.push_back(body_.size()); }
  void write_entry(std::string_view text) noexcept override;

  // Writes what was recorded to the real output and log, flushing where the
  // work flushed, adds its counts to the output's, and empties the recording.
  void replay(publish::Output& out, store::EventLog* log);

  // The recording as one text, for another server to replay; and back.
  // `unpacked` throws `Failure` on a text that `packed` did not make.
  std::string packed() const;
  static Recording unpacked(std::string_view text);

 private:
  // A refusal shows as its message; the end it throws is replayed as a failure.
  void show_refusal(std::string_view message) override { body_ += message; }

  std::string body_;
  std::vector<size_t> flushes_;
  std::vector<std::string> entries_;
};

}  // namespace orvo::regen
