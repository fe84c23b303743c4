/*
 * Runs posted tasks on a fixed set of threads that share one queue behind a mutex: `post` appends
 * and wakes one thread, each `work` loop takes from the front, and `shutdown` ends the intake
 * before it joins.
 */
#include "host/worker_pool.h"

namespace orvo::host {

WorkerPool::WorkerPool(size_t threads) {
  for (size_t i = 0; i < std::max<size_t>(1, threads); ++i)
    threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
  shutdown();
}

void WorkerPool::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void WorkerPool::shutdown() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_)
    if (t.joinable()) t.join();
}

void WorkerPool::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
      // Tests the queue, not `stopping_`, so a thread ends only when a shutdown has left nothing
      // to run.
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // The task runs without the lock, and goes before the next is taken.
    task();
  }
}

}  // namespace orvo::host
