// The response of the HTTP host: buffered until the first flush, streamed
// after it.
//
// The page runs on a worker thread and writes into a `ResponseChannel`; the
// server thread waits until the page either finishes (then the response is
// sent whole, or as a redirect) or flushes (then the headers go out and every
// later flush is sent as a chunk while the page goes on).
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "host/web_host.h"

namespace orvo::host {

class ResponseChannel {
 public:
  // Page side.
  void write(std::string_view text);
  void flush();
  // False when the page has already been flushed.
  bool redirect(std::string_view location);
  void finish();

  // Server side. Blocks until the page has flushed or finished; true when it streams.
  bool wait_until_started();
  // After a finish without streaming: the whole body and the redirect, if any.
  std::string take_body();
  std::optional<std::string> redirect_location();
  // The next chunk of a streamed page; nullopt once the page has finished and
  // everything was taken. Blocks while the page works.
  std::optional<std::string> next_chunk();
  // The browser has gone: what the page still writes is dropped.
  void abandon();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string pending_;
  std::deque<std::string> chunks_;
  bool streaming_ = false;
  bool finished_ = false;
  bool abandoned_ = false;
  std::optional<std::string> redirect_;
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
