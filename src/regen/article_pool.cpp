#include "regen/article_pool.h"

#include <utility>

namespace orvo::regen {

namespace {

// Pieces waiting or done but not replayed, per worker: enough that no
// worker waits for the replay, few enough that a large run stays small.
constexpr size_t kWaitingPerWorker = 4;

}  // namespace

namespace {

// The run's desk, for a worker: its own connection and output, the run's clock behind the lock.
publish::DeskSetup worker_setup(const publish::Desk& run, const Clock& clock, Recording& output) {
  publish::DeskSetup setup = run.setup();
  setup.clock = &clock;
  if (setup.services.event_log) setup.services.event_log = &output;
  // Only the run's thread asks whether to stop.
  setup.services.stopping = nullptr;
  return setup;
}

}  // namespace

// Page records a worker stores in one transaction.
constexpr size_t kDepsBatch = 256;

struct ArticlePool::Worker {
  Recording output;
  store::Lease connection;
  publish::Desk desk;
  pages::PageValues values;

  Worker(ArticlePool& pool, const publish::Desk& run, store::Lease lease)
      : connection(std::move(lease)),
        desk(worker_setup(run, pool.clock_, output), &connection, output),
        values(desk) {}
};

ArticlePool::ArticlePool(publish::Desk& run, int workers)
    : run_(run),
      clock_(run.clock()),
      most_waiting_(kWaitingPerWorker * static_cast<size_t>(std::max(workers, 1))) {
  for (int i = 0; i < std::max(workers, 1); ++i)
    workers_.push_back(std::make_unique<Worker>(*this, run, run.another_db()));
  for (auto& worker : workers_) threads_.emplace_back([this, w = worker.get()] { serve(*w); });
}

ArticlePool::~ArticlePool() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so a worker that has just tested the condition cannot miss the wake-up
    // and sleep on while the destructor joins it.
    closing_ = true;
    queue_.clear();
  }
  work_ready_.notify_all();
  threads_.clear();  // joins
}

void ArticlePool::serve(Worker& worker) {
  for (;;) {
    std::shared_ptr<Piece> piece;
    {
      std::unique_lock lock(mutex_);
      work_ready_.wait(lock, [&] { return closing_ || !queue_.empty(); });
      if (closing_) return;
      piece = std::move(queue_.front());
      queue_.pop_front();
    }
    try {
      piece->work(worker.values);
      // Between pieces no statement of the worker's is open.
      worker.desk.flush_deps_beyond(kDepsBatch);
    } catch (...) {
      piece->failure = std::current_exception();
    }
    {
      std::lock_guard lock(mutex_);
      piece->output = std::move(worker.output);
      worker.output = Recording();
      piece->done = true;
    }
    piece_done_.notify_all();
  }
}

// The limit covers all pieces not yet replayed, finished ones included, because their recordings
// take memory too: 3 workers allow 12. If a replay throws here, the new work has not been queued.
void ArticlePool::submit(Work work, Recording* into) {
  while (order_.size() >= most_waiting_) replay_oldest();
  auto piece = std::make_shared<Piece>();
  piece->work = std::move(work);
  piece->into = into;
  ++submitted_;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(piece);
    order_.push_back(std::move(piece));
  }
  work_ready_.notify_one();
}

void ArticlePool::store_records() {
  // Called with every piece replayed: no worker is in a piece, so none
  // uses its desk; the lock hands over what the workers last wrote.
  std::lock_guard lock(mutex_);
  for (auto& worker : workers_) worker->desk.flush_deps();
}

void ArticlePool::finish() {
  while (!order_.empty()) replay_oldest();
}

void ArticlePool::finish_abruptly() {
  std::unique_lock lock(mutex_);
  // What no worker took never runs; what they took is waited for.
  for (const auto& piece : queue_) piece->done = true;
  // Marking these pieces done first lets the wait below pass them, since no worker will ever
  // finish them.
  queue_.clear();
  for (const auto& piece : order_) piece_done_.wait(lock, [&] { return piece->done; });
  order_.clear();
}

size_t ArticlePool::waiting() {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

// The lock is released before `replay_oldest` takes it again, as a std::mutex cannot be locked
// twice by one thread. The front piece cannot change in between, because workers never touch
// `order_`.
void ArticlePool::replay_done() {
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (order_.empty() || !order_.front()->done) return;
    }
    replay_oldest();
  }
}

void ArticlePool::replay_next() {
  if (!order_.empty()) replay_oldest();
}

void ArticlePool::replay_oldest() {
  std::shared_ptr<Piece> piece;
  {
    std::unique_lock lock(mutex_);
    piece_done_.wait(lock, [&] { return order_.front()->done; });
    piece = std::move(order_.front());
    order_.pop_front();
  }
  ++replayed_;
  if (piece->into)
    piece->output.replay(*piece->into, piece->into);
  else
    piece->output.replay(run_.out(), run_.event_log());
  // The pieces after a failure are dropped with the pool, their output unseen.
  if (piece->failure) std::rethrow_exception(piece->failure);
}

}  // namespace orvo::regen
