// An instance served by `orvopro serve` as a child process on a free
// loopback port, for the benches that reach it as a browser would: a client
// of it and a logged-in admin session. The server is stopped when the object
// goes.
#pragma once

#include <httplib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"

namespace orvo::bench {

class ServedInstance {
 public:
  // `jobs`: the server's --jobs when given; `extra`: more of its options.
  // Its output goes to `log` (empty: nowhere). Throws when it does not
  // listen within a minute.
  ServedInstance(const std::filesystem::path& orvopro, const std::filesystem::path& instance,
                 std::optional<int> jobs, const std::filesystem::path& log,
                 const std::vector<std::string>& extra = {});

  pid_t pid() const { return child_.pid(); }
  int port() const { return port_; }

  // A keep-alive client without a read time-out.
  httplib::Client client() const;
  // The session cookie ("name=value") of a fresh login as admin with the
  // bench sites' password.
  std::string log_in() const;

 private:
  int port_;
  Child child_;
};

// The error line of an administration page ("... Routine : OrvoPronewssave.name"), or "".
std::string error_line_of(const std::string& body);

}  // namespace orvo::bench
