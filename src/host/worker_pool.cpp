/*
 * Runs queued tasks on a fixed set of threads that share one queue, one mutex and one condition
 * variable. Each change to the queue or to `idle_` is followed by `count_waiting` under the lock.
 */
#include "host/worker_pool.h"

namespace orvo::host {

WorkerPool::WorkerPool(size_t threads, std::shared_ptr<std::atomic<size_t>> waiting)
    : waiting_(std::move(waiting)) {
  for (size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
  shutdown();
}

void WorkerPool::enqueue(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    count_waiting();
  }
  wake_.notify_one();
}

void WorkerPool::shutdown() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ && threads_.empty()) return;
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
  threads_.clear();
}

// With 5 tasks and 2 idle threads it stores 3; with 1 and 2 it stores 0, where the unsigned
// subtraction would wrap.
void WorkerPool::count_waiting() {
  *waiting_ = tasks_.size() > idle_ ? tasks_.size() - idle_ : 0;
}

void WorkerPool::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      ++idle_;
      count_waiting();
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      --idle_;
      // Empty after the wait means stopping, so queued tasks run first.
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
      count_waiting();
    }
    task();
  }
}

}  // namespace orvo::host
