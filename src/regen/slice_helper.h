// The part a server plays in the regeneration runs that other servers of
// its database start: while it lives, it beats its row in the work table (so
// starters know it is there), takes their open slices, writes their articles
// on its own threads, and stores each slice's output for the starter to
// replay (see shared_run.h). One thread asks the table for work, every few
// moments while there is none.
//
// Helpers need the site folder at the same place on every server: pages are
// written where the starter would write them. So a helper whose folder does
// not hold the database's instance identity (store/instance_identity.h) takes
// no slice and stops beating until it does again, and says so in the log.
#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "base/clock.h"
#include "host/object_context.h"
#include "store/connection_pool.h"
#include "store/database.h"
#include "store/event_log.h"
#include "store/work.h"

namespace orvo::regen {

struct HelperSetup {
  std::string database;             // its address: a SQLite file or a postgresql:// one
  std::filesystem::path site_root;  // the public folder; the page folder is admin/news in it
  std::string server_id;
  host::DeploymentSettings settings;     // as this server's runs have them (jobs: threads)
  store::EventLog* event_log = nullptr;  // where failures to reach the table go; must outlive
  const Clock* clock = nullptr;          // of the pages' dates; the system clock when null
  // The server's connections, which the helper's threads borrow; null: they
  // open their own. Must outlive the helper.
  store::ConnectionPools* pools = nullptr;
};

class SliceHelper {
 public:
  // Starts helping at once.
  explicit SliceHelper(HelperSetup setup);
  // Stops: the slices it holds go back to the table, open, and the server's row goes.
  ~SliceHelper();
  SliceHelper(const SliceHelper&) = delete;
  SliceHelper& operator=(const SliceHelper&) = delete;

  // Slices written here and handed to their starters so far.
  size_t slices_written() const { return slices_written_; }

 private:
  struct RunHere;
  store::Lease connect() const;
  void serve(std::stop_token stop);
  bool folder_is_shared(store::Database& db);
  bool help_once(store::Database& db, std::stop_token stop);
  void write_slice(store::Database& db, RunHere& run, const store::work::Slice& slice,
                   std::stop_token stop);
  RunHere& run_of(store::Database& db, const std::string& run_id);

  const HelperSetup setup_;
  std::map<std::string, std::unique_ptr<RunHere>> runs_;  // of the serving thread only
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::atomic<size_t> slices_written_{0};
  // Of the serving thread: the database's identity, read once (it never
  // changes once set), and whether the folder held it at the last look.
  std::optional<std::optional<std::string>> identity_;
  bool folder_matched_ = true;
  std::jthread thread_;  // last: it stops and joins before the rest goes
};

}  // namespace orvo::regen
