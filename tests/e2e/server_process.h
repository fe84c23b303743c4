// An `orvopro serve` process of its own, for tests of several servers
// sharing one instance: started on 127.0.0.1 at a free port, its stderr in a
// file beside the instance, stopped (SIGTERM) or killed (SIGKILL) by the test.
#pragma once

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"

namespace orvo::testing {

class ServerProcess {
 public:
  // Starts `orvopro serve DIR` with `options` and waits until it listens;
  // `environment` ("NAME=value") is added to the test's own.
  // Throws when it does not within a few seconds.
  ServerProcess(const std::filesystem::path& dir, const std::vector<std::string>& options,
                const std::string& name, const std::vector<std::string>& environment = {});
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  int port() const { return port_; }
  pid_t pid() const { return child_ ? child_->pid() : -1; }
  httplib::Client client() const;
  // Logs in as `name` and returns the Cookie header value of the new session.
  std::string log_in(const std::string& name, const std::string& password) const;
  // Ends the process at once, as a crash would.
  void kill();
  // Asks it to end (SIGTERM) and waits, with SIGKILL after `grace`: the exit
  // status, 128 + the signal when it was killed.
  int stop(std::chrono::seconds grace);

 private:
  std::filesystem::path log_;
  // Stopped (SIGTERM, then SIGKILL) when the object goes, unless killed before.
  std::optional<bench::Child> child_;
  int port_ = 0;
};

}  // namespace orvo::testing
