// The response of the HTTP host: buffered until the first flush, streamed
// after it.
//
// The page runs on a worker thread and writes into a `ResponseChannel`.
// When it finishes without a flush, the host sends the body whole (or the
// redirect). At its first flush the channel says so (`on_start`), and from
// then on it is the answer's body stream: the connection takes each flushed
// piece while the page goes on, and the page never waits for the browser.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "host/http_message.h"
#include "host/web_host.h"

namespace orvo::host {

class ResponseChannel final : public AnswerStream {
 public:
  // Page side.
  void write(std::string_view text);
  void flush();
  // False when the page has already been flushed.
  bool redirect(std::string_view location);
  void finish();

  // Host side, before the page runs: called once, on the page's thread, at
  // its first flush.
  void on_start(std::function<void()> started);
  // After a finish: whether the page was streamed, else its whole body and
  // the redirect, if any.
  bool streaming();
  std::string take_body();
  std::optional<std::string> redirect_location();

  std::optional<std::string> take(bool& ended) override;
  void when_ready(std::function<void()> ready) override;
  void abandon() override;

 private:
  std::mutex mutex_;
  std::string pending_;
  std::deque<std::string> chunks_;
  bool streaming_ = false;
  bool finished_ = false;
  bool abandoned_ = false;
  std::optional<std::string> redirect_;
  std::function<void()> started_, ready_;
};

class StreamingResponse final : public Response {
 public:
  explicit StreamingResponse(std::shared_ptr<ResponseChannel> channel)
      : channel_(std::move(channel)) {}

  void write(std::string_view text) override { channel_->write(text); }
  void flush() override { channel_->flush(); }
  void redirect(std::string_view location,
                std::source_location where = std::source_location::current()) override;

 private:
  std::shared_ptr<ResponseChannel> channel_;
};

}  // namespace orvo::host
