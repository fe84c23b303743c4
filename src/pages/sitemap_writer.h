// A server's sitemap writer: requests that change what the sitemap lists
// mark it stale (`mark_stale`), and one thread of the writer's own rewrites
// it a moment later, so a request no longer reads up to 50,000 articles to do
// it. A burst of marks makes one write: a mark is written `settle` after it,
// and never sooner than `pause` after the write before it ended. A mark still
// pending when the writer goes is written before its thread ends.
//
// The writer only writes when marked by the requests of its own server; the
// file is replaced whole, so servers sharing a database may each keep one.
// Failures go to the event log, as a request's would.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "base/clock.h"
#include "host/sitemap_marks.h"
#include "store/connection_pool.h"
#include "store/event_log.h"

namespace orvo::pages {

struct SitemapPace {
  std::chrono::milliseconds settle{200};
  std::chrono::milliseconds pause{1000};
};

struct SitemapWriterSetup {
  std::string database;                     // its address: a SQLite file or a postgresql:// one
  std::filesystem::path site_root;          // the public folder; sitemap.xml is written in it
  store::EventLog* event_log = nullptr;     // null: failures go unrecorded; must outlive
  store::ConnectionPools* pools = nullptr;  // null: each write opens its own; must outlive
  SitemapPace pace{};
};

class SitemapWriter final : public host::SitemapMarks {
 public:
  // Starts its thread at once.
  explicit SitemapWriter(SitemapWriterSetup setup);
  // Stops, as `stop` does.
  ~SitemapWriter();
  SitemapWriter(const SitemapWriter&) = delete;
  SitemapWriter& operator=(const SitemapWriter&) = delete;

  void mark_stale(std::string root_url) override;
  // Writes a pending mark at once and ends the thread; for the server's
  // end, after its last request: a later mark is not written.
  void stop();

  // Sitemaps written so far.
  size_t writes() const { return writes_; }

 private:
  using Steady = std::chrono::steady_clock;
  void serve(std::stop_token stop);
  void write(const std::string& root_url);

  const SitemapWriterSetup setup_;
  SystemClock clock_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::optional<std::string> pending_;  // the root address of the newest mark not yet written
  Steady::time_point due_;              // when the pending mark is written
  Steady::time_point last_end_;         // when the write before ended
  std::atomic<size_t> writes_{0};
  std::jthread thread_;  // last: it stops and joins before the rest goes
};

}  // namespace orvo::pages
