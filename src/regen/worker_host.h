// What a page-writing worker thread of a regeneration run sees of the host.
//
// The host objects of a request are not thread-safe, so workers reach the
// request, the server and the clock through `SharedHost`, which lets one
// call at a time through. Their output goes to a `Recording` instead of the
// result page and the event log; the run replays each recording in article
// order, so the page reads as a one-thread run writes it.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "host/web_host.h"
#include "store/event_log.h"

namespace orvo::regen {

// The request's own host objects behind one lock. Each must outlive this.
class SharedHost {
 public:
  SharedHost(const host::Request& request, const host::Server& server, const Clock& clock)
      : request_(request), server_(server), clock_(clock) {}

  // The stand-ins handed to a worker; they forward each call under the lock.
  class Request;
  class Server;
  class Clock;

  bool stopping() const;

 private:
  mutable std::mutex mutex_;
  const host::Request& request_;
  const host::Server& server_;
  const orvo::Clock& clock_;
};

class SharedHost::Request final : public host::Request {
 public:
  explicit Request(const SharedHost& host) : host_(host) {}
  std::string value(std::string_view name) const override;
  int count(std::string_view name) const override;
  std::string item(std::string_view name, int index, std::source_location where) const override;
  std::string server_variable(std::string_view name) const override;

 private:
  const SharedHost& host_;
};

class SharedHost::Server final : public host::Server {
 public:
  explicit Server(const SharedHost& host) : host_(host) {}
  std::filesystem::path map_path(std::string_view virtual_path) const override;
  // A worker's time limit is the request's; the run sets that one.
  void set_script_timeout(long) override {}
  bool stopping() const override { return host_.stopping(); }

 private:
  const SharedHost& host_;
};

class SharedHost::Clock final : public orvo::Clock {
 public:
  explicit Clock(const SharedHost& host) : host_(host) {}
  LocalTime now() const override;

 private:
  const SharedHost& host_;
};

// The result page text and the event-log entries of one piece of work, with
// the places where it flushed.
class Recording final : public host::Response, public store::EventLog {
 public:
  void write(std::string_view text) override { body_ += text; }
  void flush() override { flushes_.push_back(body_.size()); }
  // A worker writes only after the progress box has left, as the run itself does.
  void redirect(std::string_view location, std::source_location where) override;
  void write_entry(std::string_view text) noexcept override;

  // Writes what was recorded to the real page and log, flushing where the
  // work flushed, and empties the recording.
  void replay(host::Response& out, store::EventLog* log);

  // The recording as one text, for another server to replay; and back.
  // `unpacked` throws `Failure` on a text that `packed` did not make.
  std::string packed() const;
  static Recording unpacked(std::string_view text);

 private:
  std::string body_;
  std::vector<size_t> flushes_;
  std::vector<std::string> entries_;
};

}  // namespace orvo::regen
