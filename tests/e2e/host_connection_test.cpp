// Connections of the HTTP host: its port, slow clients, socket options and
// how a streamed page reaches a browser that accepts compression.
#include <gtest/gtest.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "host/serving_site.h"

namespace orvo::testing {
namespace {

using namespace std::chrono_literals;

host::HttpHostOptions options_of(const ServingSite& site) {
  host::HttpHostOptions o;
  o.site_root = site.paths().site_root;
  o.database = site.paths().db;
  o.event_log = site.paths().events;
  o.log_requests = false;
  o.use_syslog = false;
  return o;
}

TEST(HostConnection, ASecondHostOnAPortInUseRefusesToStart) {
  ServingSite site;
  host::HttpHost second(options_of(site), app::run_component);
  try {
    second.bind("127.0.0.1", site.port());
    FAIL() << "the second host took the port";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("in use"), std::string::npos) << e.what();
  }
  // Every request still reaches the first host.
  for (int i = 0; i < 10; ++i) {
    auto res = site.client().Get("/admin/index.htm");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
  }
}

TEST(HostConnection, ServeRefusesAPortInUse) {
  ServingSite site;
  app::ServeOptions options;
  options.port = site.port();
  std::promise<int> code;
  std::future<int> done = code.get_future();
  // In a thread of its own, as serve blocks the stop signals of its thread.
  std::thread serving([root = site.paths().root, options, code = std::move(code)]() mutable {
    code.set_value(app::serve(root, options));
  });
  const bool returned = done.wait_for(10s) == std::future_status::ready;
  // A serve that wrongly started must not hang the tests.
  returned ? serving.join() : serving.detach();
  ASSERT_TRUE(returned) << "serve started on a port in use";
  EXPECT_NE(done.get(), 0);
}

TEST(HostConnection, HeadersThatTrickleInAreCutOffAtTheDeadline) {
  ServingSite site([](host::HttpHostOptions& o) { o.header_deadline = 300ms; });
  RawConnection c(site.port());
  ASSERT_TRUE(c.send("GET /admin/index.htm HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "));
  // One byte every 50 ms would keep a per-read time-out happy for ever.
  bool cut_off = false;
  for (int i = 0; i < 100 && !cut_off; ++i) {
    pollfd p{c.fd(), POLLIN, 0};
    if (::poll(&p, 1, 50) > 0) {
      cut_off = true;
      break;
    }
    cut_off = !c.send("a");
  }
  EXPECT_TRUE(cut_off) << "the host waited for the headers for 5 s";
  // A client that sends its headers at once is served as ever.
  auto res = site.client().Get("/admin/index.htm");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

// One response of a kept-alive connection, read by its Content-Length.
std::string read_response(RawConnection& c) {
  std::string got;
  char buf[4096];
  for (size_t end = std::string::npos;;) {
    if (end == std::string::npos && (end = got.find("\r\n\r\n")) != std::string::npos) end += 4;
    if (end != std::string::npos) {
      const size_t at = got.find("Content-Length: ");
      const size_t length = at < end ? std::stoul(got.substr(at + 16)) : 0;
      if (got.size() >= end + length) return got;
    }
    pollfd p{c.fd(), POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) return got;
    const ssize_t n = ::recv(c.fd(), buf, sizeof buf, 0);
    if (n <= 0) return got;
    got.append(buf, static_cast<size_t>(n));
  }
}

TEST(HostConnection, EachRequestOfAKeptAliveConnectionHasItsOwnDeadline) {
  ServingSite site([](host::HttpHostOptions& o) { o.header_deadline = 300ms; });
  RawConnection c(site.port());
  // Together the three take longer than one deadline, each alone far less.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(c.send("GET /admin/index.htm HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")) << i;
    EXPECT_EQ(read_response(c).rfind("HTTP/1.1 200", 0), 0u) << i;
    std::this_thread::sleep_for(150ms);
  }
}

// A request refused before its body was read ends its connection: the
// answer says so, or a client would send its next request into the close.
TEST(HostConnection, AnAnswerThatLeavesTheBodyUnreadSaysTheConnectionCloses) {
  struct Case {
    const char* request;
    bool closes;
  };
  const Case cases[] = {
      {"POST /index.htm HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 5\r\n\r\nhello", true},
      {"POST /admin/login HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: http://elsewhere.example\r\n"
       "Content-Length: 5\r\n\r\nhello",
       true},
      {"GET /admin/index.htm HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", false},
  };
  ServingSite site;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    RawConnection connection(site.port());
    ASSERT_TRUE(connection.send(c.request));
    const std::string answer = read_response(connection);
    const std::string head = answer.substr(0, answer.find("\r\n\r\n") + 2);
    EXPECT_EQ(head.find("\r\nConnection: close\r\n") != std::string::npos, c.closes) << head;
  }
}

// The server runs in this process: its end of a connection is one of the
// process's descriptors, found by the two ports.
int server_end_of(int client) {
  sockaddr_in mine{}, theirs{};
  socklen_t len = sizeof mine;
  ::getsockname(client, reinterpret_cast<sockaddr*>(&mine), &len);
  len = sizeof theirs;
  ::getpeername(client, reinterpret_cast<sockaddr*>(&theirs), &len);
  for (int fd = 3; fd < 4096; ++fd) {
    sockaddr_in local{}, peer{};
    socklen_t l = sizeof local, p = sizeof peer;
    if (fd == client || ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &l) != 0 ||
        ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &p) != 0)
      continue;
    if (local.sin_port == theirs.sin_port && peer.sin_port == mine.sin_port) return fd;
  }
  return -1;
}

TEST(HostConnection, AcceptedConnectionsHaveNoNagleDelay) {
  ServingSite site;
  RawConnection client(site.port());
  ASSERT_TRUE(client.send("GET /admin/index.htm HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  ASSERT_EQ(read_response(client).rfind("HTTP/1.1 200", 0), 0u);
  const int accepted = server_end_of(client.fd());
  ASSERT_GE(accepted, 0) << "the server's end of the connection was not found";
  int nodelay = 0;
  socklen_t len = sizeof nodelay;
  ::getsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, &nodelay, &len);
  EXPECT_NE(nodelay, 0);
}

// The page run waits at its first flush until the browser has received that
// part, so the test sees whether a flushed part leaves before the run ends.
struct FirstFlushGate {
  std::promise<void> received;
  std::shared_future<void> opened = received.get_future().share();
  std::atomic<bool> opened_by_client{false};
};

class GatedResponse final : public host::Response {
 public:
  GatedResponse(host::Response& inner, FirstFlushGate& gate) : inner_(inner), gate_(gate) {}
  void write(std::string_view text) override { inner_.write(text); }
  void flush() override {
    inner_.flush();
    if (flushes_++ == 0 && gate_.opened.wait_for(5s) == std::future_status::ready)
      gate_.opened_by_client = true;
  }
  void redirect(std::string_view location, std::source_location where) override {
    inner_.redirect(location, where);
  }

 private:
  host::Response& inner_;
  FirstFlushGate& gate_;
  int flushes_ = 0;
};

TEST(HostConnection, AStreamedPageIsSentUncompressedPieceByPiece) {
  constexpr int kArticles = 20;
  FirstFlushGate gate;
  ServingSite site({}, [&](const host::ObjectContext& objects) {
    GatedResponse gated(*objects.response, gate);
    host::ObjectContext with_gate = objects;
    with_gate.response = &gated;
    app::run_component(with_gate);
  });
  site.add_articles(kArticles);
  bool last_page_absent_at_first_piece = false;
  std::string body;
  int pieces = 0;
  auto res = site.client().Get("/admin/news/NewsSave.asp?result=Ref&CategoryID=1&reType=1",
                               {{"Cookie", site.log_in()},
                                {"Accept-Encoding", "gzip, deflate, br"},
                                {"Sec-Fetch-Site", "same-origin"}},
                               [&](const char* data, size_t n) {
                                 if (pieces++ == 0) {
                                   last_page_absent_at_first_piece =
                                       !std::filesystem::exists(site.article_page(kArticles));
                                   gate.received.set_value();
                                 }
                                 body.append(data, n);
                                 return true;
                               });
  ASSERT_TRUE(res);
  EXPECT_TRUE(gate.opened_by_client) << "the first part came only with the end of the run";
  EXPECT_TRUE(last_page_absent_at_first_piece);
  EXPECT_FALSE(res->has_header("Content-Encoding")) << res->get_header_value("Content-Encoding");
  EXPECT_GT(pieces, kArticles);
  EXPECT_NE(body.find("Article " + std::to_string(kArticles)), std::string::npos) << body;
  EXPECT_TRUE(std::filesystem::exists(site.article_page(kArticles)));

  // Static pages may still come compressed: those the cache keeps, which a
  // file just written is not, until its times have settled.
  const auto get_css = [&] {
    return site.client().Get("/admin/images/site.css", {{"Accept-Encoding", "gzip"}});
  };
  auto css = get_css();
  for (int i = 0; i < 50 && css && !css->has_header("Content-Encoding"); ++i) {
    std::this_thread::sleep_for(100ms);
    css = get_css();
  }
  ASSERT_TRUE(css);
  EXPECT_EQ(css->get_header_value("Content-Encoding"), "gzip");
}

// The page writes into the host, never into the socket: a browser that
// takes nothing of a long streamed page holds neither the run nor a worker.
TEST(HostConnection, APageRunEndsWhileItsBrowserReadsNothing) {
  constexpr int kPieces = 64;
  const std::string piece(1 << 20, 'x');  // far beyond what the sockets buffer
  std::promise<void> ended;
  auto run_ended = ended.get_future();
  ServingSite site({[](host::HttpHostOptions& o) { o.worker_threads = 1; }},
                   [&](const host::ObjectContext& objects) {
                     for (int i = 0; i < kPieces; ++i) {
                       objects.response->write(piece);
                       objects.response->flush();
                     }
                     ended.set_value();
                   });
  RawConnection silent(site.port());
  const int small = 4096;
  ::setsockopt(silent.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  ASSERT_TRUE(
      silent.send("GET /admin/news/NewsSave.asp HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                  "Sec-Fetch-Site: same-origin\r\n\r\n"));
  EXPECT_EQ(run_ended.wait_for(10s), std::future_status::ready)
      << "the run waited for a browser that reads nothing";
  // The one worker is free again for the next request.
  auto res = site.client().Get("/admin/index.htm");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

}  // namespace
}  // namespace orvo::testing
