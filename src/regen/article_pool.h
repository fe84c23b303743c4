// Threads that write the pages of a regeneration run's articles while the
// run's own thread keeps the result page in article order.
//
// Each worker has a desk of its own: its own database connection (from the
// run's pool when its connection came from one), the site and settings of
// the run's desk, and the run's clock through `SharedClock`. A piece of work
// is run on one worker's desk; what it writes to the output and the event
// log is recorded and replayed on the run's desk when every piece submitted
// before it has been replayed. So the
// page, the log and the files are those of a one-thread run, as long as the
// pieces do not depend on each other's files or database changes. Only when
// a failure escapes a piece and ends the run can the pieces queued after it
// have written their files, which a one-thread run would not have reached.
//
// Only the run's thread calls the pool; the pieces run on the workers.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "pages/page_values.h"
#include "regen/worker_host.h"

namespace orvo::regen {

class ArticlePool {
 public:
  // Runs on a worker's desk, with the values its earlier pieces looked up.
  using Work = std::function<void(pages::PageValues&)>;

  // Takes `workers` (at least 1) connections to `run`'s database and starts
  // the threads; `run` must outlive the pool.
  ArticlePool(publish::Desk& run, int workers);
  ~ArticlePool();
  ArticlePool(const ArticlePool&) = delete;
  ArticlePool& operator=(const ArticlePool&) = delete;

  // Queues `work`. When many pieces wait, replays the oldest ones first, so
  // that memory stays bounded; a failure that escaped a piece is thrown here,
  // as a one-thread run would throw it, after the output before it. The
  // piece's output is replayed into `into` when given, else to the run's
  // output and log.
  void submit(Work work, Recording* into = nullptr);
  // Waits for every queued piece and replays them all, in order.
  // Stores the page records the workers keep (publish::Desk::keep_deps).
  // Only once every piece submitted is replayed.
  void store_records();
  void finish();
  // Replays the pieces at the head of the queue that are done; waits for none.
  void replay_done();
  // Waits for the oldest piece and replays it; nothing when none is queued.
  void replay_next();
  // Drops the queued pieces and waits for the running ones; their output
  // is not replayed. For a run that ends with a failure.
  void finish_abruptly();
  // Pieces that no worker has begun yet; pieces not yet replayed; workers.
  size_t waiting();
  size_t unreplayed() const { return order_.size(); }
  size_t workers() const { return workers_.size(); }
  // Pieces submitted, and replayed, since the pool began.
  size_t submitted() const { return submitted_; }
  size_t replayed() const { return replayed_; }
  // Whether the server stops; asked on the run's thread.
  bool stopping() const { return run_.stopping(); }

 private:
  struct Piece {
    Work work;
    Recording* into = nullptr;
    Recording output;
    std::exception_ptr failure;
    bool done = false;
  };
  struct Worker;

  void serve(Worker& worker);
  void replay_oldest();

  publish::Desk& run_;
  SharedClock clock_;
  const size_t most_waiting_;
  size_t submitted_ = 0, replayed_ = 0;

  std::mutex mutex_;
  std::condition_variable work_ready_, piece_done_;
  std::deque<std::shared_ptr<Piece>> queue_;  // not yet taken by a worker
  std::deque<std::shared_ptr<Piece>> order_;  // not yet replayed, oldest first
  bool closing_ = false;

  std::vector<std::unique_ptr<Worker>> workers_;
  std::vector<std::jthread> threads_;
};

}  // namespace orvo::regen
