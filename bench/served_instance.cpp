/*
 * Starts `orvopro serve` as a child process and hands out HTTP clients and an admin session for
 * it. The constructor picks a free port, passes it on the child's command line and returns only
 * once that port answers, so client() and log_in() can be used at once. error_line_of stands apart
 * and needs only a page's body.
 */
#include "served_instance.h"

#include <chrono>
#include <stdexcept>

#include "bench_site.h"

namespace orvo::bench {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> serve_argv(const fs::path& orvopro, const fs::path& instance,
                                    std::optional<int> jobs, int port,
                                    const std::vector<std::string>& extra) {
  std::vector<std::string> a{orvopro.string(), "serve",  instance.string(),   "--host",
                             "127.0.0.1",      "--port", std::to_string(port)};
  if (jobs) a.insert(a.end(), {"--jobs", std::to_string(*jobs)});
  a.insert(a.end(), extra.begin(), extra.end());
  return a;
}

}  // namespace

// port_ is declared before child_ and so is set first; the child's arguments need it.
ServedInstance::ServedInstance(const fs::path& orvopro, const fs::path& instance,
                               std::optional<int> jobs, const fs::path& log,
                               const std::vector<std::string>& extra)
    : port_(free_port()), child_(serve_argv(orvopro, instance, jobs, port_, extra), log) {
  if (!wait_for_port(port_, std::chrono::seconds(60)))
    throw std::runtime_error("orvopro serve did not start; see " + log.string());
}

httplib::Client ServedInstance::client() const {
  httplib::Client c("127.0.0.1", port_);
  c.set_read_timeout(std::chrono::hours(24));
  c.set_keep_alive(true);
  c.set_tcp_nodelay(true);  // else its head and body wait on each other (Nagle)
  return c;
}

std::string ServedInstance::log_in() const {
  auto res = client().Post(
      "/admin/login", httplib::Params{{"UserName", "admin"}, {"UserPassword", kAdminPassword}});
  if (!res || res->status != 302) throw std::runtime_error("cannot log in to orvopro serve");
  const std::string cookie = res->get_header_value("Set-Cookie");
  // Keeps what stands before the first semicolon: "a=b; path=/" becomes "a=b".
  return cookie.substr(0, cookie.find(';'));
}

std::string error_line_of(const std::string& body) {
  const size_t at = body.find("Routine : OrvoPronewssave");
  if (at == std::string::npos) return "";
  const size_t from = body.rfind('\n', at);
  // Ends 41 characters after the marker's start: 25 for the marker, 16 for the name after it.
  return body.substr(from == std::string::npos ? 0 : from + 1, at - from + 40);
}

}  // namespace orvo::bench
