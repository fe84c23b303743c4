// The HTTP/1.1 server beneath the host: event-driven (Boost.Beast over
// Boost.Asio), a few I/O threads for every connection and a pool of workers
// for the answers that take time.
//
// A connection costs its socket and a small buffer, and no thread, until a
// whole head has arrived; the handler then admits the request on the I/O
// thread (see `Intake`). Requests of one connection are answered in the
// order they came (pipelining). The server itself answers: a head that is
// malformed or ambiguous (400, and the connection ends: two Content-Length
// fields, a Content-Length beside Transfer-Encoding, a coding other than
// "chunked", obs-fold, a space before a colon), too large a head (431),
// `OPTIONS *`, `Expect: 100-continue`, and connections beyond the caps (503).
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "host/http_message.h"

namespace orvo::host {

struct HttpServerLimits {
  // The request line and every header, counted from the request's first
  // byte (from the accept for a connection's first request).
  std::chrono::milliseconds header_deadline{std::chrono::seconds(60)};
  // A kept-alive connection that starts no next request within this ends.
  std::chrono::milliseconds idle_timeout{std::chrono::seconds(75)};
  // A body must arrive at this rate at least, after the first `body_grace`.
  size_t min_body_bytes_per_second = 1024;
  std::chrono::milliseconds body_grace{std::chrono::seconds(10)};
  // A client that takes nothing of an answer for this long is dropped.
  std::chrono::milliseconds send_timeout{std::chrono::seconds(60)};
  size_t header_bytes = 64u << 10;
  size_t header_fields = 100;
  // Open connections, of one client address and in all; 503 beyond. The
  // total is lowered to what the process's file limit allows.
  size_t connections_per_address = 1024;
  size_t connections = 20000;
  size_t io_threads = 0;  // 0: one per core, at most 8
  size_t workers = 64;    // threads for `Intake::respond`
  // After `stop`: how long running answers may take to finish.
  std::chrono::milliseconds stop_grace{std::chrono::seconds(30)};
};

class HttpServer {
 public:
  // `handler` must outlive the server.
  HttpServer(HttpServerLimits limits, HttpHandler& handler);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds the listening socket; port 0 takes any free port. Returns the
  // port. Throws when the address cannot be had, also when another server
  // listens on it (an address a closed server left in TIME_WAIT is taken).
  int bind(const std::string& address, int port);
  // Serves until `stop`, then returns once every connection has ended and
  // every worker is done (or the grace period is over).
  void run();
  // Thread-safe, also before `run`: stops accepting, ends idle connections
  // and lets running requests finish within the grace period.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace orvo::host
