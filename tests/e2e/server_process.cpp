/*
 * Runs a server as a child process and talks to it over HTTP. The constructor returns only once
 * the child's log names the port it listens on, so client() and log_in() can be used at once.
 * kill() and stop() both act on the same child, and port_ keeps its value after either.
 */
#include "e2e/server_process.h"

#include <signal.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace orvo::testing {

namespace {

// The port of "serving ... at http://127.0.0.1:PORT/" in the server's stderr.
int listening_port(const std::filesystem::path& log) {
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  const std::string mark = " at http://127.0.0.1:";
  const size_t at = s.find(mark);
  // 0 means "not yet": a log that is missing or still empty ends here too, and the constructor
  // reads it again.
  if (at == std::string::npos) return 0;
  return std::atoi(s.c_str() + at + mark.size());
}

}  // namespace

ServerProcess::ServerProcess(const std::filesystem::path& dir,
                             const std::vector<std::string>& options, const std::string& name,
                             const std::vector<std::string>& environment)
    : log_(dir / (name + ".log")) {
  // env(1) sets the variables and becomes the server: the pid stays the server's.
  std::vector<std::string> args;
  if (!environment.empty()) {
    args.push_back("env");
    args.insert(args.end(), environment.begin(), environment.end());
  }
  // Port 0 lets the system pick a free port, which is why it has to be read from the log.
  args.insert(args.end(),
              {ORVOPRO_PROGRAM, "serve", dir.string(), "--host", "127.0.0.1", "--port", "0"});
  args.insert(args.end(), options.begin(), options.end());
  child_.emplace(args, log_);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((port_ = listening_port(log_)) == 0) {
    // An early exit is reported at once instead of after the full 20 seconds.
    if (!child_->running())
      throw std::runtime_error("the server " + name + " ended at its start; see " + log_.string());
    if (std::chrono::steady_clock::now() > deadline)
      throw std::runtime_error("the server " + name + " does not listen; see " + log_.string());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void ServerProcess::kill() {
  if (!child_ || !child_->running()) return;
  ::kill(child_->pid(), SIGKILL);
  // Waiting collects the child, so it is gone when kill() returns.
  child_->wait();
}

int ServerProcess::stop(std::chrono::seconds grace) {
  if (!child_) return -1;
  return child_->stop(grace);
}

httplib::Client ServerProcess::client() const {
  httplib::Client c("127.0.0.1", port_);
  c.set_read_timeout(60, 0);
  return c;
}

std::string ServerProcess::log_in(const std::string& name, const std::string& password) const {
  auto res = client().Post("/admin/login",
                           httplib::Params{{"UserName", name}, {"UserPassword", password}});
  if (!res || res->status != 302) throw std::runtime_error("log-in failed");
  const std::string cookie = res->get_header_value("Set-Cookie");
  // Keeps only the pair before the attributes: "a=b; Path=/" becomes "a=b".
  return cookie.substr(0, cookie.find(';'));
}

}  // namespace orvo::testing
