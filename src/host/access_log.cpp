/*
 * Gathers access lines in several locked buffers and lets one background thread write them out.
 * `add` touches only its thread's buffer, unless that is full and the writer has to be woken.
 * Lines are in order within a buffer, but not necessarily across buffers.
 */
#include "host/access_log.h"

#include <chrono>
#include <functional>

#include "store/event_log.h"

namespace orvo::host {

namespace {

constexpr auto kWriteEvery = std::chrono::milliseconds(200);
// Past this much gathered in one part, the writer is woken at once.
constexpr size_t kWriteAt = 64u << 10;
constexpr size_t kParts = 16;

}  // namespace

AccessLog::AccessLog(std::FILE* out)
    : out_(out), parts_(kParts), writer_([this] { write_out(); }) {}

AccessLog::~AccessLog() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  writer_.join();
}

void AccessLog::add(std::string_view client, std::string_view method, std::string_view path,
                    int status) {
  const std::time_t now = std::time(nullptr);
  // The thread's hash picks the part, so a thread keeps its part, though two threads may share
  // one.
  Part& part = parts_[std::hash<std::thread::id>{}(std::this_thread::get_id()) % parts_.size()];
  bool full = false;
  {
    std::lock_guard lock(part.mutex);
    // The timestamp text is rebuilt only when the second changes.
    if (now != part.stamp_second) {
      part.stamp_second = now;
      part.stamp = store::local_timestamp();
    }
    std::string& p = part.pending;
    p.append(part.stamp).append(" ").append(client).append(" \"").append(method);
    p.append(" ").append(path).append("\" ").append(std::to_string(status)).append("\n");
    full = p.size() >= kWriteAt;
  }
  // The part's lock is released before `mutex_` is taken, so the two are never held together.
  if (full) {
    {
      std::lock_guard lock(mutex_);
      full_ = true;
    }
    wake_.notify_one();
  }
}

std::string AccessLog::take_all() {
  std::string lines;
  for (Part& part : parts_) {
    std::lock_guard lock(part.mutex);
    lines += part.pending;
    part.pending.clear();
  }
  return lines;
}

void AccessLog::write_out() {
  for (bool last = false; !last;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait_for(lock, kWriteEvery, [&] { return stopping_ || full_; });
      full_ = false;
      // Read before the last collection, so lines gathered before the stop are still written.
      last = stopping_;
    }
    // Written without any lock: requests go on gathering meanwhile.
    const std::string lines = take_all();
    if (!lines.empty()) {
      std::fwrite(lines.data(), 1, lines.size(), out_);
      std::fflush(out_);
    }
  }
}

}  // namespace orvo::host
