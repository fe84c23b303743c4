// An instance made by `orvopro init` in a temporary folder, served by the
// real HTTP host on 127.0.0.1 at a free port, and a client for it.
#pragma once

#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

#include "app/instance.h"
#include "app/serve.h"
#include "host/http_host.h"
#include "support/site_fixture.h"
#include "support/test_database.h"

namespace orvo::testing {

class HttpFixture {
 public:
  static constexpr const char* kPassword = "correct horse";

  explicit HttpFixture(host::PageRunner runner = app::run_component, const Clock* clock = nullptr,
                       host::DeploymentSettings settings = {});
  ~HttpFixture();

  const app::InstancePaths& paths() const { return paths_; }
  httplib::Client client() const;
  int port() const { return port_; }
  // Logs in and returns the Cookie header value of the new session.
  std::string log_in(const std::string& name = "admin",
                     const std::string& password = kPassword) const;
  // A raw request line sent as is (no client-side normalisation of the path),
  // with `headers` ("Name: value\r\n" each) added; the whole response as it came.
  std::string raw_get(const std::string& target, const std::string& headers = "") const;

 private:
  TempDir dir_;
  TestDatabase place_{suite_engine(), dir_.path() / "site" / "data" / "news.db"};
  app::InstancePaths paths_;
  std::unique_ptr<host::HttpHost> host_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace orvo::testing
