// The real `orvopro serve` behind nginx on loopback, as a deployment runs it
// with TLS ended in front: nginx says `X-Forwarded-Proto: https` and adds the
// client to `X-Forwarded-For`, and the server believes both from its
// `--trusted-proxy` only. Skipped where nginx is not installed (Debian:
// nginx-light, which scripts/bootstrap installs).
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/instance.h"
#include "child_process.h"
#include "e2e/nginx_process.h"
#include "e2e/server_process.h"
#include "support/site_fixture.h"
#include "support/test_database.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kPassword = "front-password";
// Loopback addresses other than the proxy's: a client that reaches the
// server straight, and one that comes through nginx.
constexpr const char* kStraightClient = "127.0.0.2";
constexpr const char* kProxiedClient = "127.0.0.3";

// nginx on a free loopback port, proxying everything to `upstream` with the
// headers of a TLS front. Its logs and temporary folders stay in `dir`.
std::unique_ptr<NginxProcess> nginx_front(const fs::path& nginx, const fs::path& dir,
                                          int upstream) {
  const int port = bench::free_port();
  const std::string server =
      "  server {\n    listen 127.0.0.1:" + std::to_string(port) + ";\n    location / {\n" +
      "      proxy_pass http://127.0.0.1:" + std::to_string(upstream) + ";\n" +
      "      proxy_set_header Host $host;\n" + "      proxy_set_header X-Forwarded-Proto https;\n" +
      "      proxy_set_header X-Forwarded-For $proxy_add_x_forwarded_for;\n" + "    }\n  }\n";
  return std::make_unique<NginxProcess>(nginx, dir, server, port);
}

class NginxFrontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto nginx = bench::find_program("nginx");
    if (!nginx) GTEST_SKIP() << "nginx is not installed (Debian: nginx-light)";
    app::create_instance(paths.root,
                         {.admin_password = kPassword, .demo = true, .database = place.for_init()});
    server.emplace(paths.root,
                   std::vector<std::string>{"--trusted-proxy", "127.0.0.1", "--server-name",
                                            "news.example.test"},
                   "serve");
    front = nginx_front(*nginx, dir.path() / "nginx", server->port());
  }

  // A client of nginx, or of the server straight; either from `source`.
  httplib::Client client(bool through_proxy, const std::string& source) const {
    httplib::Client c("127.0.0.1", through_proxy ? front->port() : server->port());
    c.set_interface(source);
    c.set_read_timeout(60, 0);
    return c;
  }

  // The Set-Cookie header of a log-in; "" when it failed.
  std::string log_in(httplib::Client c, const httplib::Headers& headers) const {
    auto res =
        c.Post("/admin/login", headers, "UserName=admin&UserPassword=" + std::string(kPassword),
               "application/x-www-form-urlencoded");
    if (!res || res->status != 302) return "";
    return res->get_header_value("Set-Cookie");
  }

  // The access-log lines the server wrote of requests for `path`, once there is one.
  std::string log_lines_of(const std::string& path) const {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    std::string lines;
    while (lines.empty() && std::chrono::steady_clock::now() < deadline) {
      std::ifstream in(paths.root / "serve.log");
      for (std::string line; std::getline(in, line);)
        if (line.find(" " + path + "\"") != std::string::npos) lines += line + "\n";
      if (lines.empty()) std::this_thread::sleep_for(20ms);
    }
    return lines;
  }

  TempDir dir;
  app::InstancePaths paths{dir.path() / "site"};
  TestDatabase place{suite_engine(), paths.db};
  std::optional<ServerProcess> server;
  std::unique_ptr<NginxProcess> front;
};

TEST_F(NginxFrontTest, ServesTheSiteThroughTheProxy) {
  auto proxied = client(true, kProxiedClient).Get("/index.htm");
  auto straight = client(false, kStraightClient).Get("/index.htm");
  ASSERT_TRUE(proxied && straight);
  EXPECT_EQ(proxied->status, 200);
  EXPECT_EQ(proxied->body, straight->body);
  EXPECT_FALSE(proxied->body.empty());
}

TEST_F(NginxFrontTest, TheCookieIsSecureOnlyWhenTheTrustedProxySaysHttps) {
  const struct {
    const char* name;
    bool through_proxy;
    httplib::Headers headers;
    bool secure;
  } cases[] = {
      {"through nginx", true, {}, true},
      {"straight", false, {}, false},
      {"straight, with a forged X-Forwarded-Proto", false, {{"X-Forwarded-Proto", "https"}}, false},
  };
  for (const auto& c : cases) {
    const std::string cookie = log_in(client(c.through_proxy, kStraightClient), c.headers);
    ASSERT_FALSE(cookie.empty()) << c.name;
    EXPECT_EQ(cookie.find("; Secure") != std::string::npos, c.secure) << c.name << ": " << cookie;
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos) << c.name;
  }
}

TEST_F(NginxFrontTest, TheClientIsTheOneNginxSawAndAForgedForwardedForIsIgnored) {
  ASSERT_TRUE(client(true, kProxiedClient).Get("/index.htm"));
  EXPECT_NE(log_lines_of("/index.htm").find(std::string(" ") + kProxiedClient + " "),
            std::string::npos);
  ASSERT_TRUE(
      client(false, kStraightClient).Get("/news/Index.htm", {{"X-Forwarded-For", "127.0.0.77"}}));
  const std::string straight = log_lines_of("/news/Index.htm");
  EXPECT_NE(straight.find(std::string(" ") + kStraightClient + " "), std::string::npos) << straight;
  EXPECT_EQ(straight.find("127.0.0.77"), std::string::npos) << straight;
}

}  // namespace
}  // namespace orvo::testing
