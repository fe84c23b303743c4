/*
 * Thins out repeated lines through a map with one entry per masked text. `take` either writes a
 * line or counts it in its entry; a sweep, run from `take` or `due`, later turns the count into
 * one summary line and drops kinds gone quiet. `holding_` must change whenever an entry's
 * `left_out` leaves zero or returns to it.
 */
#include "store/repeat_filter.h"

namespace orvo::store {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

std::string with_thousands(long n) {
  std::string digits = std::to_string(n);
  // From the right, so that positions still to come stay valid: 1234567 gets commas at 4, then 1.
  for (long at = static_cast<long>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<size_t>(at), ",");
  return digits;
}

}  // namespace

std::string masked_numbers(std::string_view line) {
  std::string kind;
  kind.reserve(line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    if (!is_digit(line[i])) {
      kind += line[i];
      continue;
    }
    kind += '#';
    while (i + 1 < line.size() && is_digit(line[i + 1])) ++i;
  }
  return kind;
}

std::string repeated_line(std::string_view line, long times) {
  return std::string(line) + " (repeated " + with_thousands(times) + " time" +
         (times == 1 ? "" : "s") + ")";
}

std::vector<std::string> RepeatFilter::take(std::string_view line, Clock::time_point now) {
  std::vector<std::string> out;
  auto [at, fresh] = kinds_.try_emplace(masked_numbers(line));
  Kind& kind = at->second;
  // A fresh entry's `written` is only the default time, so `fresh` decides first.
  if (!fresh && now - kind.written < window_) {
    if (kind.left_out++ == 0) ++holding_;
    kind.last = line;
  } else {
    if (kind.left_out > 0) {
      out.push_back(repeated_line(kind.last, kind.left_out));
      --holding_;
    }
    // Resets the count, so the summary above must be pushed before this.
    kind = {std::string(line), now, 0};
    out.emplace_back(line);
  }
  // At most once a window, so that a burst costs a lookup a line, not a
  // scan; after the line's own kind, which is then within its window.
  if (now >= next_sweep_) sweep(now, out);
  return out;
}

std::vector<std::string> RepeatFilter::drain() {
  std::vector<std::string> out;
  for (auto& [masked, kind] : kinds_)
    if (kind.left_out > 0) out.push_back(repeated_line(kind.last, kind.left_out));
  kinds_.clear();
  holding_ = 0;
  return out;
}

std::vector<std::string> RepeatFilter::due(Clock::time_point now) {
  std::vector<std::string> out;
  sweep(now, out);
  return out;
}

void RepeatFilter::sweep(Clock::time_point now, std::vector<std::string>& out) {
  next_sweep_ = now + window_;
  for (auto it = kinds_.begin(); it != kinds_.end();) {
    Kind& kind = it->second;
    if (now - kind.written < window_) {
      ++it;
    } else if (kind.left_out > 0) {
      // Written as the kind's line of this window: the rate holds.
      out.push_back(repeated_line(kind.last, kind.left_out));
      kind.left_out = 0;
      // Starts a new window: written at 0.0 s, held at 0.4, summed up at 1.0, a line at 1.5 is
      // held again.
      kind.written = now;
      --holding_;
      ++it;
    } else {
      it = kinds_.erase(it);
    }
  }
}

}  // namespace orvo::store
