// Runs a bound httplib server on a thread of its own for as long as it lives.
//
// The start waits until the server is listening: a stop() that came earlier
// would be lost, the server would then listen for ever and the join hang.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace orvo::testing {

class ServingThread {
 public:
  explicit ServingThread(httplib::Server& server) : server_(server) {
    thread_ = std::thread([this] {
      server_.listen_after_bind();
      ended_ = true;
    });
    while (!server_.is_running() && !ended_)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~ServingThread() {
    server_.stop();
    thread_.join();
  }
  ServingThread(const ServingThread&) = delete;
  ServingThread& operator=(const ServingThread&) = delete;

 private:
  httplib::Server& server_;
  std::atomic<bool> ended_ = false;
  std::thread thread_;
};

}  // namespace orvo::testing
