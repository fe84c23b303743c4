/*
 * Hands a page's output from the thread that writes it to the thread that sends it. Text gathers
 * in `pending_`; the first flush sets `streaming_` for good, and from then on text moves in
 * batches to `chunks_` for `next_chunk`. Without a flush it stays in `pending_` until `take_body`.
 * One mutex guards all the state, and `changed_` wakes the sender.
 */
#include "host/streaming_response.h"

#include "base/failure.h"

namespace orvo::host {

void ResponseChannel::write(std::string_view text) {
  std::lock_guard lock(mutex_);
  if (!abandoned_) pending_ += text;
}

void ResponseChannel::flush() {
  {
    std::lock_guard lock(mutex_);
    // Empty text queues no chunk, yet the flush still starts streaming, which rules out a later
    // redirect.
    if (!pending_.empty() && !abandoned_) chunks_.push_back(std::move(pending_));
    pending_.clear();
    streaming_ = true;
  }
  changed_.notify_all();
}

bool ResponseChannel::redirect(std::string_view location) {
  std::lock_guard lock(mutex_);
  if (streaming_) return false;
  redirect_ = std::string(location);
  return true;
}

void ResponseChannel::finish() {
  {
    std::lock_guard lock(mutex_);
    // A page that never flushed keeps its text in `pending_`, where `take_body` expects it.
    if (streaming_ && !pending_.empty()) chunks_.push_back(std::move(pending_));
    if (streaming_) pending_.clear();
    finished_ = true;
  }
  changed_.notify_all();
}

bool ResponseChannel::wait_until_started() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return streaming_ || finished_; });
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

std::optional<std::string> ResponseChannel::next_chunk() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !chunks_.empty() || finished_; });
  // Having no chunk here means the page has finished; chunks queued before that are still handed
  // out first.
  if (chunks_.empty()) return std::nullopt;
  std::string chunk = std::move(chunks_.front());
  chunks_.pop_front();
  return chunk;
}

void StreamingResponse::redirect(std::string_view location, std::source_location where) {
  if (!channel_->redirect(location))
    throw Failure(failure_number::kInvalidArgument,
                  "cannot redirect: the page has already been sent", where);
}

}  // namespace orvo::host

namespace orvo::host {

void ResponseChannel::abandon() {
  std::lock_guard lock(mutex_);
  abandoned_ = true;
  pending_.clear();
  chunks_.clear();
}

}  // namespace orvo::host
