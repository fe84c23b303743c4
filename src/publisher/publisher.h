// A server's background publisher: threads of its own that drain the publish
// queue (store/publish_queue.h), apart from the requests. Each takes a batch
// of entries, writes the page of each (publisher/page_rewriter.h) and marks
// them done only once the pages are durable on disk, so a server killed at any
// moment loses no page: what it held comes back when its lease runs out, and
// what was never taken is drained as soon as a publisher starts. A page it
// could not write goes to the event log and back to the queue, to be tried
// again after a wait.
//
// The threads ask the queue every `poll` while it is empty, and at once when
// poked (a change that enqueued pages). Stopping lets each thread finish the
// page it writes and hands back the entries it still holds.
//
// The pages name the site by `site`, as a request to the server's own host
// name and port would; their texts come from the language that the
// database's `Config.Language` names at the time of each page.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "host/object_context.h"
#include "publish/desk.h"
#include "store/connection_pool.h"
#include "store/event_log.h"
#include "store/file_store.h"
#include "store/publish_queue.h"

namespace orvo::publisher {

struct PublisherSetup {
  std::string database;       // its address: a SQLite file or a postgresql:// one
  publish::SiteAddress site;  // host name, root address and public folder of the pages
  std::string server_id;      // names this server's holds in the queue; unique among servers
  host::DeploymentSettings settings;        // as this server's requests have them
  store::EventLog* event_log = nullptr;     // null: failures go unrecorded; must outlive
  const Clock* clock = nullptr;             // of the pages' dates; the system clock when null
  store::ConnectionPools* pools = nullptr;  // null: each thread opens its own; must outlive
  int threads = 1;
  std::chrono::milliseconds poll{100};
};

class Publisher {
 public:
  // Starts its threads at once.
  explicit Publisher(PublisherSetup setup);
  // Stops, as `stop` does.
  ~Publisher();
  Publisher(const Publisher&) = delete;
  Publisher& operator=(const Publisher&) = delete;

  // Asks the queue at once instead of at the next poll.
  void poke();
  // Ends the threads after the pages they are writing; the entries they
  // still hold go back to the queue.
  void stop();

  // The queue as this server's database sees it. Throws when it cannot be read.
  store::publish_queue::Stats stats() const;
  // Entries settled here so far: pages written, or keys that name none any more.
  size_t pages_done() const { return pages_done_; }
  size_t pages_failed() const { return pages_failed_; }

 private:
  void serve(std::stop_token stop, const std::string& owner);
  // Takes and writes one batch; false when the queue had nothing to take.
  bool publish_once(store::Lease& lease, const std::string& owner, std::stop_token stop);
  // Writes one page; the failure text, "" when it was written. Its record
  // joins `records`.
  std::string write(store::Lease& lease, const store::FileStore& files, const std::string& key_text,
                    std::vector<store::page_deps::PageRecord>& records);
  void log(const std::string& entry) const;

  const PublisherSetup setup_;
  SystemClock system_clock_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  bool poked_ = false;
  std::atomic<size_t> pages_done_{0}, pages_failed_{0};
  std::vector<std::jthread> threads_;  // last: they stop and join before the rest goes
};

}  // namespace orvo::publisher
