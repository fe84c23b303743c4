#include "host/access_log.h"

#include <chrono>

#include "store/event_log.h"

namespace orvo::host {

namespace {

constexpr auto kWriteEvery = std::chrono::milliseconds(200);
// Past this much gathered, the writer is woken at once.
constexpr size_t kWriteAt = 64u << 10;

}  // namespace

AccessLog::AccessLog(std::FILE* out) : out_(out), writer_([this] { write_out(); }) {}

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
  bool full = false;
  {
    std::lock_guard lock(mutex_);
    if (now != stamp_second_) {
      stamp_second_ = now;
      stamp_ = store::local_timestamp();
    }
    pending_.append(stamp_).append(" ").append(client).append(" \"").append(method);
    pending_.append(" ").append(path).append("\" ").append(std::to_string(status)).append("\n");
    full = pending_.size() >= kWriteAt;
  }
  if (full) wake_.notify_one();
}

void AccessLog::write_out() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait_for(lock, kWriteEvery, [&] { return stopping_ || pending_.size() >= kWriteAt; });
    std::string lines = std::move(pending_);
    pending_.clear();
    const bool last = stopping_;
    // Written without the lock: requests go on gathering meanwhile.
    lock.unlock();
    if (!lines.empty()) {
      std::fwrite(lines.data(), 1, lines.size(), out_);
      std::fflush(out_);
    }
    if (last) return;
    lock.lock();
  }
}

}  // namespace orvo::host
