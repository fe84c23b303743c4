// The HTTP library's server with our own connection loop, which the library
// lets a subclass supply.
//
// What the loop adds to the library's:
//   - the request line and headers of each request must arrive within an
//     overall deadline (the library only limits each single read), so a
//     client that trickles its headers cannot hold a worker;
//   - a hook on each request right after its headers are read, before the
//     library routes it or reads its body;
//   - a connection whose request body was left unread (refused before
//     reading) is closed after the response instead of being read as the
//     next request; the response says "Connection: close", and the client
//     gets a moment to take it first;
//   - idle keep-alive connections end as soon as the listener closes, and
//     while other connections wait for a thread (one thread serves one
//     connection at a time);
//   - a response's head leaves in one packet with the start of its body;
//   - no Nagle delay on the connections.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace orvo::host {

// Called on the connection's thread for every request whose headers were read.
using RequestSetup = std::function<void(httplib::Request&)>;

class ConnectionServer final : public httplib::Server {
 public:
  // `threads`: how many connections are served at once; 0: a default for
  // the machine's cores.
  ConnectionServer(std::chrono::milliseconds header_deadline, RequestSetup setup,
                   size_t threads = 0);

  // After a bind: lets the kernel queue as many connections as it allows;
  // the library's queue of 5 drops the sixth of a browser's parallel
  // connections, which then waits a second to try again.
  void widen_backlog();

  // Closes the listening socket, whether or not `listen_after_bind` has
  // started yet: it then returns at once, and running connections end after
  // their current request.
  void close_listener();

 private:
  bool process_and_close_socket(socket_t sock) override;

  std::chrono::milliseconds header_deadline_;
  RequestSetup setup_;
  // Connections accepted but not yet given a thread.
  std::shared_ptr<std::atomic<size_t>> waiting_;
};

// Socket options of an accepted connection: no Nagle delay.
void prepare_connection(socket_t sock);

// The listening socket may take an address that a closed server left in
// TIME_WAIT, but never one that another server still listens on.
void listen_exclusively(socket_t sock);

}  // namespace orvo::host
