/*
 * Holds a piece of work's page text, flush positions, log entries and counts in memory until they
 * are replayed into a real output and log, here or, packed as text, on another server. Only the
 * clock takes a lock; a recording has none of its own.
 */
#include "regen/worker_host.h"

#include "base/failure.h"
#include "base/packed_text.h"
#include "base/text.h"

namespace orvo::regen {

LocalTime SharedClock::now() const {
  std::lock_guard lock(mutex_);
  return clock_.now();
}

void Recording::write_entry(std::string_view text) noexcept {
  try {
    entries_.emplace_back(text);
  } catch (...) {
    // Out of memory: the entry is lost, as a log that cannot be written loses it.
  }
}

// The log entries go out before any page text; with a null `log` they are dropped.
void Recording::replay(publish::Output& out, store::EventLog* log) {
  if (log)
    for (const std::string& entry : entries_) log->write_entry(entry);
  size_t done = 0;
  // Positions are offsets into the body: "abcdef" with flushes at 2, 2 and 5 gives "ab", two
  // flushes, "cde", a flush, and "f" after the loop.
  for (const size_t at : flushes_) {
    if (at > done) out.write(std::string_view(body_).substr(done, at - done));
    done = at;
    out.flush();
  }
  if (body_.size() > done) out.write(std::string_view(body_).substr(done));
  out.add_counts(counts());
  // Without this a second replay would add the same counts again.
  clear_counts();
  body_.clear();
  flushes_.clear();
  entries_.clear();
}

// Flushes and entries are packed on their own first, so the outer text has four parts however many
// there are.
std::string Recording::packed() const {
  std::vector<std::string> flushes;
  for (const size_t at : flushes_) flushes.push_back(std::to_string(at));
  return text::pack({body_, text::pack(flushes), text::pack(entries_),
                     text::pack({std::to_string(counts().failures),
                                 std::to_string(counts().pages_not_written)})});
}

Recording Recording::unpacked(std::string_view text) {
  const std::vector<std::string> parts = text::unpack(text);
  // Three parts: from a server that counted nothing yet.
  if (parts.size() != 3 && parts.size() != 4)
    throw Failure(failure_number::kInvalidArgument, "a recorded output is damaged");
  Recording r;
  r.body_ = parts[0];
  for (const std::string& at : text::unpack(parts[1])) {
    // A position equal to the body's length is valid: a flush after the last write.
    const auto n = text::parse_integer(at);
    if (!n || *n < 0 || static_cast<size_t>(*n) > r.body_.size())
      throw Failure(failure_number::kInvalidArgument, "a recorded output is damaged");
    r.flushes_.push_back(static_cast<size_t>(*n));
  }
  r.entries_ = text::unpack(parts[2]);
  if (parts.size() == 4) {
    const std::vector<std::string> counted = text::unpack(parts[3]);
    const auto number = [&](size_t i) {
      const auto n = i < counted.size() ? text::parse_integer(counted[i]) : std::nullopt;
      if (!n || *n < 0)
        throw Failure(failure_number::kInvalidArgument, "a recorded output is damaged");
      return static_cast<long>(*n);
    };
    r.add_counts({number(0), number(1)});
  }
  return r;
}

}  // namespace orvo::regen
