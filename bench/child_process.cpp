/*
 * Starts child processes, collects their exit status and samples their resource use through
 * Linux's /proc, with helpers for finding ports and programs. In Child, status_ is the shared
 * state: it is set once, when waitpid reaps the process, and from then on the pid is not signalled
 * or waited for again. stop and the destructor build on running and wait, and run_and_capture is a
 * short-lived Child writing to a temporary file.
 */
#include "child_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

// POSIX leaves it to the program to declare this variable; it passes our environment on to the
// child.
extern char** environ;

namespace orvo::bench {

namespace fs = std::filesystem;

Child::Child(const std::vector<std::string>& argv, const fs::path& output) {
  std::vector<char*> args;
  // posix_spawnp takes non-const pointers but does not change the strings, and argv outlives the
  // call.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string out = output.empty() ? "/dev/null" : output.string();
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // File actions run in the order they were added, so stdout is already redirected here. Sharing
  // one open file gives both streams a common offset, and neither overwrites the other.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The error code is the return value, not errno.
  const int error = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(error));
}

Child::~Child() {
  // A child already reaped is left alone, since the system may have given its pid to another
  // process.
  if (pid_ > 0 && !status_) stop();
}

// Not a pure query: when the child has ended, this call reaps it and stores the status.
bool Child::running() {
  if (status_) return false;
  int raw = 0;
  if (::waitpid(pid_, &raw, WNOHANG) == pid_) {
    // A child ended by SIGTERM (15) yields 143, one ended by SIGKILL (9) yields 137.
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return false;
  }
  return true;
}

int Child::wait() {
  if (!status_) {
    int raw = 0;
    // A signal handler in this process can interrupt waitpid, in which case the wait is resumed.
    while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
    }
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  }
  return *status_;
}

int Child::stop(std::chrono::seconds grace) {
  if (!running()) return *status_;
  ::kill(pid_, SIGTERM);
  const auto until = std::chrono::steady_clock::now() + grace;
  // waitpid has no timeout, so the grace period is polled in 20 ms steps. A child that ends in
  // time is reaped by running(), and wait() below just returns the stored status.
  while (running() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (running()) ::kill(pid_, SIGKILL);
  return wait();
}

ProcessUse use_of(pid_t pid) {
  ProcessUse use;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The fields after the name, which is in parentheses and may hold spaces.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  // Counting starts at 3 because the pid and the name were cut off. Fields 14 and 15 are user and
  // system time in clock ticks; at 100 ticks a second, 250 ticks are 2.5 seconds.
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) {
      stime = std::stoull(field);
      break;
    }
  }
  use.cpu_seconds = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  // The values are in kB, and stod skips the leading blanks and stops at the unit: 20480 kB gives
  // 20 MiB.
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0)
      use.peak_mib = std::stod(line.substr(6)) / 1024.0;
    else if (line.rfind("VmRSS:", 0) == 0)
      use.resident_mib = std::stod(line.substr(6)) / 1024.0;
  // With an error code the iterator does not throw; if the folder cannot be read, the count stays
  // 0.
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", ec), end;
       !ec && it != end; it.increment(ec))
    ++use.open_files;
  return use;
}

namespace {

sockaddr_in loopback(int port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return addr;
}

}  // namespace

int free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // Binding to port 0 lets the kernel choose a free port, and getsockname writes the choice back
  // into addr.
  sockaddr_in addr = loopback(0);
  socklen_t len = sizeof addr;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("no free port");
  ::close(fd);
  // The socket is closed by now, so the port is not reserved; start the server on it soon.
  return ntohs(addr.sin_port);
}

bool wait_for_port(int port, std::chrono::seconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < until) {
    // Each attempt gets a new socket, because POSIX leaves a socket's state unspecified after a
    // failed connect.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in addr = loopback(port);
    const bool up = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    if (up) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::optional<fs::path> find_program(const std::string& name) {
  if (name.find('/') != std::string::npos)
    return ::access(name.c_str(), X_OK) == 0 ? std::optional<fs::path>(name) : std::nullopt;
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  // Appended last, so a program in the caller's own PATH wins.
  dirs += ":/usr/local/sbin:/usr/sbin:/sbin";  // nginx lives in sbin
  std::istringstream in(dirs);
  for (std::string dir; std::getline(in, dir, ':');)
    if (!dir.empty() && ::access((fs::path(dir) / name).c_str(), X_OK) == 0)
      return fs::path(dir) / name;
  return std::nullopt;
}

std::string run_and_capture(const std::vector<std::string>& argv) {
  char name[] = "/tmp/orvo-bench-out-XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd < 0) throw std::runtime_error("cannot make a temporary file");
  ::close(fd);
  {
    Child child(argv, name);
    // The exit status is dropped, so callers have to judge success by the text. Waiting first
    // ensures the child has finished writing before the file is read.
    child.wait();
  }
  std::ifstream in(name);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ::unlink(name);
  return text;
}

}  // namespace orvo::bench
