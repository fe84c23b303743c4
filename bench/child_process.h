// Programs the bench starts and watches: the server under test, nginx and
// wrk. A child is stopped (SIGTERM, then SIGKILL) and reaped when its
// object goes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvo::bench {

class Child {
 public:
  // Starts argv[0] (found on PATH when it has no "/") with stdout and
  // stderr to `output` (empty: /dev/null). Throws when it cannot start.
  explicit Child(const std::vector<std::string>& argv, const std::filesystem::path& output = {});
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  bool running();
  // Waits for the end; the exit status (128 + signal when killed).
  int wait();
  // Asks it to end, and waits; SIGKILL after `grace`.
  int stop(std::chrono::seconds grace = std::chrono::seconds(20));

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// CPU seconds (user + system) and peak resident memory of a running process.
struct ProcessUse {
  double cpu_seconds = 0;
  double peak_mib = 0;      // VmHWM
  double resident_mib = 0;  // VmRSS
  int open_files = 0;       // entries of /proc/PID/fd
};
ProcessUse use_of(pid_t pid);

// A loopback port that nothing listens on just now.
int free_port();
// Waits until something accepts connections on the loopback port.
bool wait_for_port(int port, std::chrono::seconds timeout);

// The program's full path when it is on PATH (or at the path given).
std::optional<std::filesystem::path> find_program(const std::string& name);

// Runs argv to its end and returns what it wrote (stdout and stderr).
std::string run_and_capture(const std::vector<std::string>& argv);

}  // namespace orvo::bench
