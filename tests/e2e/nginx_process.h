// Debian's nginx as a child process of a test, on loopback, not a daemon:
// its configuration, pid, logs and temporary folders all in `dir`, its
// `http { }` block holding `servers` (server blocks written by the test).
// The port is the one a server block listens on; the constructor returns
// once nginx accepts there, and the destructor stops it.
#pragma once

#include <filesystem>
#include <string>

#include "child_process.h"

namespace orvo::testing {

class NginxProcess {
 public:
  // Throws std::runtime_error, naming `dir`, when nginx does not listen on
  // `port` within 20 seconds.
  NginxProcess(const std::filesystem::path& nginx, const std::filesystem::path& dir,
               const std::string& servers, int port);
  int port() const { return port_; }

 private:
  int port_;
  bench::Child child_;
};

}  // namespace orvo::testing
