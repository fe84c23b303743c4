/*
 * Starts a served instance with the given page runner, clock and settings, and sends raw GET
 * requests over a plain socket for targets that an HTTP client would tidy up.
 */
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
    : served_({.admin_password = kPassword,
               .site_pages = false,
               .clock = clock,
               .configure =
                   [&](host::HttpHostOptions& options) {
                     options.server_name = "configured.example";
                     // The settings parameter is captured by reference and moved from, so this
                     // lambda has to run before the constructor returns.
                     options.settings = std::move(settings);
                   },
               .runner = std::move(runner)}) {}

std::string HttpFixture::raw_get(const std::string& target, const std::string& headers) const {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port()));
  ::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    throw std::runtime_error("cannot connect");
  }
  // The read loop below ends only at end of stream or an error, so the request asks for the
  // connection to be closed after the answer.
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
