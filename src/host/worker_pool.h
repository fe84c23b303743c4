// The threads that serve the host's connections, one connection each at a
// time, and a count of the connections that wait because no thread is
// free, so that an idle kept-alive connection can give its thread up.
#pragma once

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace orvo::host {

class WorkerPool final : public httplib::TaskQueue {
 public:
  // `waiting`: kept at the number of queued tasks that no idle thread is
  // about to take.
  WorkerPool(size_t threads, std::shared_ptr<std::atomic<size_t>> waiting);
  ~WorkerPool() override;

  void enqueue(std::function<void()> task) override;
  // Runs the queued tasks to their end, then joins the threads.
  void shutdown() override;

 private:
  void work();
  void count_waiting();  // under the lock

  std::shared_ptr<std::atomic<size_t>> waiting_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  size_t idle_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace orvo::host
