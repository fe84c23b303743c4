#include "e2e/http_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>

namespace orvo::testing {

HttpFixture::HttpFixture(host::PageRunner runner, const Clock* clock,
                         host::DeploymentSettings settings)
    : paths_(dir_.path() / "site") {
  app::InitOptions init;
  init.admin_password = kPassword;
  init.database = place_.for_init();
  app::create_instance(paths_.root, init);
  paths_ = app::InstancePaths(paths_.root);  // now naming the database init was given
  host::HttpHostOptions options;
  options.site_root = paths_.site_root;
  options.database = paths_.db;
  options.event_log = paths_.events;
  options.server_name = "configured.example";
  options.log_requests = false;
  options.use_syslog = false;
  options.clock = clock;
  options.settings = std::move(settings);
  host_ = std::make_unique<host::HttpHost>(options, std::move(runner));
  port_ = host_->bind("127.0.0.1", 0);
  thread_ = std::thread([this] { host_->run(); });
}

HttpFixture::~HttpFixture() {
  host_->stop();
  thread_.join();
}

httplib::Client HttpFixture::client() const {
  httplib::Client c("127.0.0.1", port_);
  c.set_read_timeout(20, 0);
  return c;
}

std::string HttpFixture::log_in(const std::string& name, const std::string& password) const {
  auto res = client().Post("/admin/login",
                           httplib::Params{{"UserName", name}, {"UserPassword", password}});
  if (!res || res->status != 302) throw std::runtime_error("log-in failed");
  const std::string cookie = res->get_header_value("Set-Cookie");
  return cookie.substr(0, cookie.find(';'));
}

std::string HttpFixture::raw_get(const std::string& target, const std::string& headers) const {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port_));
  ::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    throw std::runtime_error("cannot connect");
  }
  const std::string request =
      "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "Connection: close\r\n\r\n";
  (void)!::write(fd, request.data(), request.size());
  std::string response;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
    response.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return response;
}

}  // namespace orvo::testing
