// The threads that make the answers which take time (page runs, logins,
// console pages), apart from the I/O threads, which only move bytes.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace orvo::host {

class WorkerPool {
 public:
  explicit WorkerPool(size_t threads);
  // Runs what is queued to its end, then joins the threads.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Thread-safe. After `shutdown`, the task is dropped.
  void post(std::function<void()> task);
  // Runs what is queued to its end, then joins the threads.
  void shutdown();

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace orvo::host
