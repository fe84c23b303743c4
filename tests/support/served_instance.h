// An instance made by `orvopro init` in a folder of its own, on the suite's
// engine, served by the real HTTP host on 127.0.0.1 at a free port until the
// object goes or `stop` is called. The fixtures of the host, console and
// reader tests stand on it and add what their tests read and post.
#pragma once

#include <httplib.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/instance.h"
#include "app/serve.h"
#include "base/clock.h"
#include "host/http_host.h"
#include "pages/sitemap_writer.h"
#include "store/connection_pool.h"
#include "store/database.h"
#include "support/site_fixture.h"
#include "support/test_database.h"

namespace orvo::testing {

struct ServedOptions {
  std::string admin_password;
  bool demo = false;
  // The console and the public scripts plugged in as `serve` plugs them,
  // on the server's pools; without them, only the administration page.
  bool site_pages = true;
  const Clock* clock = nullptr;  // null: the system clock; must outlive the instance
  // Runs on the new database before the host starts.
  std::function<void(store::Database&)> prepare{};
  // Changes the host's options last.
  std::function<void(host::HttpHostOptions&)> configure{};
  host::PageRunner runner = app::run_component;
  // A sitemap writer of this pace, as `serve` has one; none: each request
  // writes the sitemap itself.
  std::optional<pages::SitemapPace> sitemap_writer{};
};

class ServedInstance {
 public:
  explicit ServedInstance(ServedOptions options);
  ~ServedInstance();
  ServedInstance(const ServedInstance&) = delete;
  ServedInstance& operator=(const ServedInstance&) = delete;

  const app::InstancePaths& paths() const { return paths_; }
  int port() const { return port_; }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  host::HttpHost& host() { return *host_; }
  // The sitemap writer; null without one.
  const pages::SitemapWriter* sitemap_writer() const { return sitemap_.get(); }
  store::Database open_db() const { return store::Database::open(paths_.db); }
  httplib::Client client() const;
  // Logs in and returns the Cookie header value of the new session; throws
  // when the log-in is refused.
  std::string log_in(const std::string& name, const std::string& password) const;
  // Stops the host and waits until it has stopped, then the sitemap writer;
  // later calls do nothing.
  void stop();
  // Tells the host to stop without waiting.
  void begin_stop() { host_->stop(); }

 private:
  TempDir dir_;
  TestDatabase place_{suite_engine(), dir_.path() / "site" / "data" / "news.db"};
  app::InstancePaths paths_;
  store::ConnectionPools pools_;              // the server's, as `serve` has them
  std::unique_ptr<store::FileEventLog> log_;  // the server's one event log
  std::unique_ptr<pages::SitemapWriter> sitemap_;
  std::unique_ptr<host::HttpHost> host_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace orvo::testing
