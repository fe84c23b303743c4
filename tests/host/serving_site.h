// An instance made by `orvopro init`, served by the real HTTP host on
// 127.0.0.1 at a free port, with the host's options open to the test and a
// stop that the test calls when it wants; plus raw-socket helpers for what
// an ordinary client cannot do (trickle headers, send a body in pieces).
#pragma once

#include <httplib.h>

#include <functional>
#include <string>

#include "app/instance.h"
#include "app/serve.h"
#include "host/http_host.h"
#include "support/served_instance.h"

namespace orvo::testing {

class ServingSite {
 public:
  static constexpr const char* kPassword = "correct horse";
  using Configure = std::function<void(host::HttpHostOptions&)>;

  explicit ServingSite(Configure configure = {}, host::PageRunner runner = app::run_component);

  const app::InstancePaths& paths() const { return served_.paths(); }
  int port() const { return served_.port(); }
  host::HttpHost& host() { return served_.host(); }
  httplib::Client client() const { return served_.client(); }
  // Logs in as admin and returns the Cookie header value of the new session.
  std::string log_in() const { return served_.log_in("admin", kPassword); }
  // Stops the host and waits until `run` has returned; later calls do nothing.
  void stop() { served_.stop(); }
  // Tells the host to stop without waiting.
  void begin_stop() { served_.begin_stop(); }

  // See `add_articles` below.
  void add_articles(int count) const;
  std::filesystem::path article_page(int i) const;

 private:
  ServedInstance served_;
};

// Adds category 1 ("news", page size 10) with `count` articles, whose
// page files are `article_page(site_root, i)` for i in 1..count.
void add_articles(store::Database& db, int count);
std::filesystem::path article_page(const std::filesystem::path& site_root, int i);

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
