// The deployment that docs/deploy.md describes, on loopback: Debian's nginx
// with docs/nginx/orvopro.conf in front of a real `orvopro serve`. The file
// is used as written but for its placeholders and TLS: the test's client
// speaks plain HTTP (the routing is under test, not nginx's TLS), so the
// HTTPS server listens without it on a free port and the redirect server
// of port 80 is left out. Skipped, saying so, where nginx is not installed.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "app/instance.h"
#include "child_process.h"
#include "e2e/nginx_process.h"
#include "e2e/page_form.h"
#include "e2e/server_process.h"
#include "support/site_fixture.h"
#include "support/test_database.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kPassword = "proxy-password";
// The browser's address as nginx sees it; the engine must see it too.
constexpr const char* kClient = "127.0.0.3";

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// docs/nginx/orvopro.conf for this machine: its placeholders filled in, the
// TLS listener a plain one on `port`, without the port-80 redirect.
std::string site_conf(const fs::path& instance, int port, int engine) {
  std::ifstream in(fs::path(ORVO_DOCS_DIR) / "nginx" / "orvopro.conf");
  std::stringstream whole;
  whole << in.rdbuf();
  std::string text = whole.str();
  const size_t redirect = text.find("# Plain HTTP only sends browsers to HTTPS.");
  if (redirect == std::string::npos)
    throw std::runtime_error("orvopro.conf lost its redirect server");
  text.resize(redirect);
  std::istringstream lines(text);
  std::string out;
  for (std::string line; std::getline(lines, line);) {
    const std::string bare = line.substr(std::min(line.size(), line.find_first_not_of(' ')));
    if (bare.starts_with("ssl_") || bare.starts_with("listen [::]") ||
        bare.starts_with("add_header Strict-Transport-Security"))
      continue;
    if (bare.starts_with("listen 443")) line = "    listen 127.0.0.1:" + std::to_string(port) + ";";
    out += line + "\n";
  }
  replace_all(out, "/srv/orvopro/site", instance.string());
  replace_all(out, "127.0.0.1:8080", "127.0.0.1:" + std::to_string(engine));
  return out;
}

class ProxyDeploy : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto nginx = bench::find_program("nginx");
    if (!nginx)
      GTEST_SKIP() << "nginx is not installed (Debian: nginx-light, which scripts/bootstrap "
                      "installs): the proxy set-up of docs/deploy.md was not tested";
    app::create_instance(paths.root,
                         {.admin_password = kPassword, .demo = true, .database = place.for_init()});
    server.emplace(paths.root, std::vector<std::string>{"--trusted-proxy", "127.0.0.1"}, "serve");
    const int port = bench::free_port();
    front.emplace(*nginx, dir.path() / "nginx", site_conf(paths.root, port, server->port()), port);
  }

  httplib::Client client() const {
    httplib::Client c("127.0.0.1", front->port());
    c.set_interface(kClient);
    c.set_read_timeout(120, 0);
    return c;
  }

  httplib::Headers with_cookie() const { return {{"Cookie", cookie}}; }

  void log_in() {
    auto res =
        client().Post("/admin/login", "UserName=admin&UserPassword=" + std::string(kPassword),
                      "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 302) << res->body;
    const std::string set = res->get_header_value("Set-Cookie");
    cookie = set.substr(0, set.find(';'));
  }

  // The engine's access-log lines of `path`, once there is one (or after a while, none).
  std::string engine_lines_of(const std::string& path, std::chrono::milliseconds wait = 10s) const {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::string lines;
    while (lines.empty() && std::chrono::steady_clock::now() < deadline) {
      std::ifstream in(paths.root / "serve.log");
      for (std::string line; std::getline(in, line);)
        if (line.find(" " + path + "\"") != std::string::npos) lines += line + "\n";
      if (lines.empty()) std::this_thread::sleep_for(20ms);
    }
    return lines;
  }

  // The page file below the public folder (not the console's) that holds `text`.
  std::optional<fs::path> page_with(const std::string& text) const {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
      for (const auto& entry : fs::recursive_directory_iterator(paths.site_root)) {
        const fs::path& p = entry.path();
        if (!entry.is_regular_file() || p.extension() != ".htm" ||
            p.lexically_relative(paths.site_root).string().starts_with("admin"))
          continue;
        if (read_file(p).find(text) != std::string::npos) return p;
      }
      std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
  }

  TempDir dir;
  app::InstancePaths paths{dir.path() / "site"};
  TestDatabase place{suite_engine(), paths.db};
  std::string cookie;
  std::optional<ServerProcess> server;
  std::optional<NginxProcess> front;
};

TEST_F(ProxyDeploy, ALogInAnAddAndTheNewPageThroughNginx) {
  log_in();
  auto editor =
      client().Get("/admin/news/NewsAdd.asp?CategoryName=News&CategoryID=1", with_cookie());
  ASSERT_TRUE(editor);
  std::optional<PageForm> form = PageForm::of(editor->body, "editor-form");
  ASSERT_TRUE(form) << editor->status << " " << editor->body.substr(0, 400);
  const std::string title = "Through the proxy 4417";
  form->set("CategoryID", "1")
      .set("Title", title)
      .set("Content", "<p>Written behind nginx.</p>")
      .set("Auditing", "Yes");
  httplib::Params params;
  for (const auto& [name, value] : form->fields()) params.emplace(name, value);
  auto saved = client().Post("/admin/news/NewsSave.asp", with_cookie(), params);
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->status, 303) << saved->body.substr(0, 400);
  auto done = client().Get(saved->get_header_value("Location"), with_cookie());
  ASSERT_TRUE(done);
  EXPECT_NE(done->body.find("The article has been added."), std::string::npos);

  const std::optional<fs::path> page = page_with(title);
  ASSERT_TRUE(page) << "no page of the new article below " << paths.site_root;
  const std::string address = "/" + page->lexically_relative(paths.site_root).generic_string();
  auto fetched = client().Get(address);
  ASSERT_TRUE(fetched);
  EXPECT_EQ(fetched->status, 200);
  EXPECT_EQ(fetched->body, read_file(*page));
  // nginx sent it from the folder: the engine never saw the request.
  EXPECT_EQ(engine_lines_of(address, 1s), "");

  // The engine took the client from X-Forwarded-For: the log-in's line names it.
  const std::string login = engine_lines_of("/admin/login");
  EXPECT_NE(login.find(std::string(" ") + kClient + " "), std::string::npos) << login;
}

TEST_F(ProxyDeploy, TheDataFolderSourcesAndFiguresAreNotServed) {
  write_file(paths.site_root / "data" / "news.db", "a copy left by hand");
  write_file(paths.site_root / "search-copy.asp", "<% secret source %>");
  const struct {
    const char* target;
    const char* never;  // what the answer must not hold
  } cases[] = {
      {"/data/news.db", "a copy left by hand"},
      {"/admin/conn.asp", "QXData"},
      {"/search-copy.asp", "secret source"},
      {"/admin/.instance-id", ""},
      {"/metrics", "orvo_"},
      {"/healthz", "ok"},
  };
  for (const auto& c : cases) {
    auto res = client().Get(c.target);
    ASSERT_TRUE(res) << c.target;
    EXPECT_NE(res->status, 200) << c.target;
    if (*c.never) {
      EXPECT_EQ(res->body.find(c.never), std::string::npos) << c.target;
    }
  }
  // What the folder holds is served, also by another spelling (through the engine).
  auto index = client().Get("/Index.htm");
  ASSERT_TRUE(index);
  EXPECT_EQ(index->status, 200);
}

// The guide shows the files the test runs, as they are.
TEST(DeployDoc, ShowsTheFilesAsTheyAre) {
  const fs::path docs(ORVO_DOCS_DIR);
  const std::string guide = read_file(docs / "deploy.md");
  for (const char* file : {"nginx/orvopro.conf", "systemd/orvopro.service", "logrotate/orvopro"})
    EXPECT_NE(guide.find(read_file(docs / file)), std::string::npos)
        << "docs/deploy.md does not show docs/" << file << " as it is";
}

}  // namespace
}  // namespace orvo::testing
