// A server's publisher of scheduled drafts: one thread of its own that, every
// `poll` and at once when poked (a form was answered), claims the drafts
// whose time has come (store/drafts.h `claim_due`) and publishes each by
// running the administration page's ADD in-process, for the user who
// scheduled it, with the draft's form and its `DraftID`.
//
// Once across servers and restarts: the ADD marks the draft published in its
// own transaction and stores nothing when it already is; the claim (a lease
// on the database's clock) only keeps two servers from doing the work
// twice, and one that stopped half-way leaves its claim to run out. A
// publish the page refuses (the form, the user gone or without the rights)
// puts the draft back to "draft" with the page's message as its `LastError`.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

#include "base/clock.h"
#include "host/http_host.h"
#include "host/object_context.h"
#include "store/connection_pool.h"
#include "store/event_log.h"

namespace orvo::app {

struct SchedulerSetup {
  std::string database;                  // its address: a SQLite file or a postgresql:// one
  std::filesystem::path site_root;       // the public folder
  std::string server_name;               // SERVER_NAME of the runs: the pages name the site by it
  std::string owner;                     // names this server's claims; unique among servers
  host::PageRunner run;                  // the administration page, as the host runs it
  host::DeploymentSettings settings;     // as this server's requests have them
  store::EventLog* event_log = nullptr;  // null: failures go unrecorded; must outlive
  store::ConnectionPools* pools = nullptr;  // null: it opens its own; must outlive
  const Clock* clock = nullptr;             // the drafts' times; the system clock when null
  std::function<void()> after_publish;      // after each publish (wakes the page publisher)
  std::chrono::milliseconds poll{1000};
  std::int64_t lease_ms = 120'000;  // longer than an ADD takes
};

class DraftScheduler {
 public:
  // Starts its thread at once.
  explicit DraftScheduler(SchedulerSetup setup);
  ~DraftScheduler() { stop(); }
  DraftScheduler(const DraftScheduler&) = delete;
  DraftScheduler& operator=(const DraftScheduler&) = delete;

  // Looks for due drafts at once instead of at the next poll.
  void poke();
  // Ends the thread after the publish it runs.
  void stop();

 private:
  void serve(std::stop_token stop);
  // Claims and publishes one due draft; false when none was due.
  bool publish_one();
  void publish(std::int64_t id);
  void log(const std::string& entry) const;

  const SchedulerSetup setup_;
  SystemClock system_clock_;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable_any wake_;
  bool poked_ = false;
  std::jthread thread_;  // last: it stops and joins before the rest goes
};

}  // namespace orvo::app
