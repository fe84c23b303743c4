/*
 * Passes a page's output to the connection that sends it: written text gathers in one buffer, a
 * flush queues it as a chunk, and the connection takes chunks in order. Until the first flush the
 * body stays whole, so it can still be taken in one piece or give way to a redirect. One mutex
 * guards all of this state, and callbacks run after it is released because they may call back in.
 */
#include "host/streaming_response.h"

#include "base/failure.h"

namespace orvo::host {

void ResponseChannel::write(std::string_view text) {
  std::lock_guard lock(mutex_);
  if (!abandoned_) pending_ += text;
}

void ResponseChannel::flush() {
  std::function<void()> started, ready;
  {
    std::lock_guard lock(mutex_);
    if (!pending_.empty() && !abandoned_) chunks_.push_back(std::move(pending_));
    pending_.clear();
    if (!streaming_) started = std::move(started_);
    // Set even by a flush with no text, so a redirect after it is refused.
    streaming_ = true;
    if (!chunks_.empty()) ready = std::move(ready_);
  }
  // Outside the lock: both go to the connection, which takes from here.
  if (started) started();
  if (ready) ready();
}

bool ResponseChannel::redirect(std::string_view location) {
  std::lock_guard lock(mutex_);
  if (streaming_) return false;
  redirect_ = std::string(location);
  return true;
}

void ResponseChannel::finish() {
  std::function<void()> ready;
  {
    std::lock_guard lock(mutex_);
    // Without an earlier flush the text stays for take_body: after write("ab") and finish, take
    // gives nullopt with `ended` true.
    if (streaming_ && !pending_.empty() && !abandoned_) chunks_.push_back(std::move(pending_));
    if (streaming_) pending_.clear();
    finished_ = true;
    started_ = nullptr;
    ready = std::move(ready_);
  }
  if (ready) ready();
}

void ResponseChannel::on_start(std::function<void()> started) {
  std::lock_guard lock(mutex_);
  started_ = std::move(started);
}

bool ResponseChannel::streaming() {
  std::lock_guard lock(mutex_);
  return streaming_;
}

std::string ResponseChannel::take_body() {
  std::lock_guard lock(mutex_);
  return std::move(pending_);
}

std::optional<std::string> ResponseChannel::redirect_location() {
  std::lock_guard lock(mutex_);
  return redirect_;
}

std::optional<std::string> ResponseChannel::take(bool& ended) {
  std::lock_guard lock(mutex_);
  ended = false;
  if (!chunks_.empty()) {
    std::string chunk = std::move(chunks_.front());
    chunks_.pop_front();
    return chunk;
  }
  // The end is told only once the queue is empty, in a call after the last chunk's.
  ended = finished_;
  return std::nullopt;
}

void ResponseChannel::when_ready(std::function<void()> ready) {
  {
    std::lock_guard lock(mutex_);
    // Nothing new yet: kept until the page flushes or ends.
    if (chunks_.empty() && !finished_) {
      ready_ = std::move(ready);
      return;
    }
  }
  ready();
}

void ResponseChannel::abandon() {
  // Declared outside the block so that it is destroyed after the mutex is released.
  std::function<void()> dropped;
  {
    std::lock_guard lock(mutex_);
    abandoned_ = true;
    pending_.clear();
    chunks_.clear();
    // It holds the connection; let it go.
    dropped = std::move(ready_);
  }
}

void StreamingResponse::redirect(std::string_view location, std::source_location where) {
  if (!channel_->redirect(location))
    throw Failure(failure_number::kInvalidArgument,
                  "cannot redirect: the page has already been sent", where);
}

}  // namespace orvo::host
