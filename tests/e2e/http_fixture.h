// An instance made by `orvopro init` in a temporary folder, served by the
// real HTTP host on 127.0.0.1 at a free port, and a client for it.
#pragma once

#include <httplib.h>

#include <string>

#include "app/instance.h"
#include "app/serve.h"
#include "host/http_host.h"
#include "support/served_instance.h"

namespace orvo::testing {

class HttpFixture {
 public:
  static constexpr const char* kPassword = "correct horse";

  explicit HttpFixture(host::PageRunner runner = app::run_component, const Clock* clock = nullptr,
                       host::DeploymentSettings settings = {});

  const app::InstancePaths& paths() const { return served_.paths(); }
  httplib::Client client() const { return served_.client(); }
  int port() const { return served_.port(); }
  // Logs in and returns the Cookie header value of the new session.
  std::string log_in(const std::string& name = "admin",
                     const std::string& password = kPassword) const {
    return served_.log_in(name, password);
  }
  // A raw request line sent as is (no client-side normalisation of the path),
  // with `headers` ("Name: value\r\n" each) added; the whole response as it came.
  std::string raw_get(const std::string& target, const std::string& headers = "") const;

 private:
  ServedInstance served_;
};

}  // namespace orvo::testing
