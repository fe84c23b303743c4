// An instance made by `orvopro init`, served by the real HTTP host on
// 127.0.0.1 at a free port, with the host's options open to the test and a
// stop that the test calls when it wants; plus raw-socket helpers for what
// an ordinary client cannot do (trickle headers, send a body in pieces).
#pragma once

#include <httplib.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/instance.h"
#include "app/serve.h"
#include "host/http_host.h"
#include "support/site_fixture.h"
#include "support/test_database.h"

namespace orvo::testing {

class ServingSite {
 public:
  static constexpr const char* kPassword = "correct horse";
  using Configure = std::function<void(host::HttpHostOptions&)>;

  explicit ServingSite(Configure configure = {}, host::PageRunner runner = app::run_component);
  ~ServingSite();

  const app::InstancePaths& paths() const { return paths_; }
  int port() const { return port_; }
  host::HttpHost& host() { return *host_; }
  httplib::Client client() const;
  // Logs in as admin and returns the Cookie header value of the new session.
  std::string log_in() const;
  // Stops the host and waits until `run` has returned; once only.
  void stop();
  // Tells the host to stop without waiting.
  void begin_stop() { host_->stop(); }

  // Adds category 1 ("news", page size 10) with `count` articles, whose
  // page files are `article_page(i)` for i in 1..count.
  void add_articles(int count) const;
  std::filesystem::path article_page(int i) const;

 private:
  TempDir dir_;
  TestDatabase place_{suite_engine(), dir_.path() / "site" / "data" / "news.db"};
  app::InstancePaths paths_;
  std::unique_ptr<host::HttpHost> host_;
  int port_ = 0;
  std::thread thread_;
};

// A TCP connection to 127.0.0.1:port, closed on destruction.
class RawConnection {
 public:
  explicit RawConnection(int port);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  int fd() const { return fd_; }
  // False once the peer has closed or reset the connection.
  bool send(const std::string& bytes);
  // What arrives until the peer closes (or `timeout_ms` without a byte).
  std::string read_all(int timeout_ms = 5000);

 private:
  int fd_;
};

}  // namespace orvo::testing
