// Hostile and careless clients of the HTTP host, over raw sockets: heads
// that two readers could read apart are refused and nothing sent after them
// is answered; the corners of HTTP/1.1 that clients rely on work; and the
// limits on heads, bodies, slow bodies, idle connections and connections of
// one address hold.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "base/text.h"
#include "e2e/raw_answers.h"
#include "host/serving_site.h"
#include "support/site_fixture.h"

namespace orvo::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kPage = "<p>page</p>";
// What a smuggler hides after a head, hoping that it is answered as a
// request of its own.
constexpr const char* kHidden = "GET /admin/index.htm HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
const std::string kLoginHead = "POST /admin/login HTTP/1.1\r\nHost: 127.0.0.1\r\n";
const std::string kPageHead = "POST /admin/news/NewsSave.asp HTTP/1.1\r\nHost: 127.0.0.1\r\n";
const std::string kForm = "Content-Type: application/x-www-form-urlencoded\r\n";

// The page run of these tests: it shows what the form's `probe` said, so a
// test sees that the body was read.
void echo_probe(const host::ObjectContext& objects) {
  objects.response->write("probe=" + objects.request->value("probe"));
}

// A site with a page to serve and a session to post with.
struct Site {
  explicit Site(ServingSite::Configure configure = {})
      : serving(std::move(configure), echo_probe), cookie(serving.log_in()) {
    write_file(serving.paths().site_root / "page.htm", kPage);
  }
  // `request` with "{cookie}" replaced by the session's Cookie line.
  std::string with_session(const std::string& request) const {
    const size_t at = request.find("{cookie}");
    if (at == std::string::npos) return request;
    return request.substr(0, at) + "Cookie: " + cookie + "\r\n" + request.substr(at + 8);
  }

  ServingSite serving;
  std::string cookie;
};

std::string get(const std::string& path, const std::string& more = "") {
  return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + more + "\r\n";
}

struct Refused {
  const char* what;
  std::string request;
  int status = 400;
};

TEST(HostHostile, AHeadTwoReadersCouldReadApartIsRefusedAndWhatFollowsIsNeverAnswered) {
  const std::string get_head = "GET /page.htm HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  const std::string chunked = "Transfer-Encoding: chunked\r\n";
  const Refused cases[] = {
      {"two equal lengths",
       kLoginHead + "Content-Length: 10\r\nContent-Length: 10\r\n\r\nUserName=a"},
      {"two lengths apart",
       kLoginHead + "Content-Length: 10\r\nContent-Length: 0\r\n\r\nUserName=a"},
      {"a list of lengths", kLoginHead + "Content-Length: 0, 40\r\n\r\n"},
      {"a signed length", kLoginHead + "Content-Length: +0\r\n\r\n"},
      {"a hexadecimal length", kLoginHead + "Content-Length: 0x0\r\n\r\n"},
      {"a negative length", kLoginHead + "Content-Length:  -1\r\n\r\n"},
      {"a length beyond 64 bits", kLoginHead + "Content-Length: 99999999999999999999\r\n\r\n"},
      {"a length, then chunked", kLoginHead + "Content-Length: 5\r\n" + chunked + "\r\n0\r\n\r\n"},
      {"chunked, then a length", kLoginHead + chunked + "Content-Length: 5\r\n\r\n0\r\n\r\n"},
      {"gzip alone", kLoginHead + "Transfer-Encoding: gzip\r\n\r\n"},
      {"chunked, then gzip", kLoginHead + "Transfer-Encoding: chunked, gzip\r\n\r\n0\r\n\r\n"},
      {"gzip, then chunked", kLoginHead + "Transfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n"},
      {"two coding lines", kLoginHead + chunked + chunked + "\r\n0\r\n\r\n"},
      {"a coding that only ends in chunked",
       kLoginHead + "Transfer-Encoding: xchunked\r\n\r\n0\r\n\r\n"},
      {"a coding in HTTP/1.0",
       "POST /admin/login HTTP/1.0\r\nHost: 127.0.0.1\r\n" + chunked + "\r\n0\r\n\r\n"},
      {"a line folded with a space", get_head + "X-A: a\r\n b\r\n\r\n"},
      {"a line folded with a tab", get_head + "X-A: a\r\n\tb\r\n\r\n"},
      {"a folded length", kLoginHead + "Content-Length: 1\r\n 0\r\n\r\nUserName=a"},
      {"a space before the colon", kLoginHead + "Content-Length : 10\r\n\r\nUserName=a"},
      {"a tab before the colon", get_head + "X-A\t: b\r\n\r\n"},
      {"bare line feeds", "GET /page.htm HTTP/1.1\nHost: 127.0.0.1\n\n"},
      {"one bare line feed", get_head + "X-A: a\nX-B: b\r\n\r\n"},
      {"a bare carriage return in a value", get_head + "X-A: a\rb\r\n\r\n"},
      {"a bare carriage return as a line end", get_head + "X-A: a\rX-B: b\r\n\r\n"},
      {"no Host in HTTP/1.1", "GET /page.htm HTTP/1.1\r\n\r\n"},
      {"two Hosts", get_head + "Host: elsewhere.example\r\n\r\n"},
      {"a NUL in a value", get_head + "X-A: a" + std::string(1, '\0') + "b\r\n\r\n"},
      {"a name that is no token", get_head + "X(A): b\r\n\r\n"},
      {"two spaces in the request line", "GET  /page.htm HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"},
      {"a target that is no path", "GET page.htm HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"},
      {"* with a method other than OPTIONS", "GET * HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"},
      {"HTTP/2.0 in the request line", "GET /page.htm HTTP/2.0\r\nHost: 127.0.0.1\r\n\r\n", 505},
      {"HTTP/0.9 in the request line", "GET /page.htm HTTP/0.9\r\nHost: 127.0.0.1\r\n\r\n", 505},
      {"a version that is no number", "GET /page.htm HTTP/1.x\r\nHost: 127.0.0.1\r\n\r\n"},
      {"a chunk size that is no number",
       kPageHead + "{cookie}" + kForm + chunked + "\r\nzz\r\nprobe=1\r\n0\r\n\r\n"},
      {"a chunk size beyond 64 bits",
       kPageHead + "{cookie}" + kForm + chunked + "\r\n10000000000000006\r\nprobe=\r\n0\r\n\r\n"},
      {"a chunk longer than its size",
       kPageHead + "{cookie}" + kForm + chunked + "\r\n5\r\nprobe=1\r\n0\r\n\r\n"},
  };
  Site site;
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.what);
    RawConnection connection(site.serving.port());
    ASSERT_TRUE(connection.send(site.with_session(c.request) + kHidden));
    AnswerReader reader(connection.fd());
    const std::optional<RawAnswer> answer = reader.next();
    ASSERT_TRUE(answer) << "no answer; came: " << reader.unread();
    EXPECT_EQ(answer->status, c.status) << answer->head;
    EXPECT_TRUE(answer->closes()) << answer->head;
    EXPECT_TRUE(reader.ends()) << "after the refusal came: " << reader.unread();
  }
}

TEST(HostHostile, RequestsSentInOneWriteAreAnsweredInTheirOrderOnOneConnection) {
  Site site;
  RawConnection connection(site.serving.port());
  // A file the I/O thread answers between answers that workers make, and
  // a body that ends where its length says.
  const std::string wrong = "UserName=admin&UserPassword=wrong";
  ASSERT_TRUE(connection.send(get("/admin/index.htm") + get("/page.htm") + get("/missing.htm") +
                              kLoginHead + kForm +
                              "Content-Length: " + std::to_string(wrong.size()) + "\r\n\r\n" +
                              wrong + get("/admin/index.htm")));
  AnswerReader reader(connection.fd());
  const struct {
    int status;
    const char* body_has;
  } expected[] = {{200, "UserPassword"},
                  {200, kPage},
                  {404, "Not found"},
                  {401, "UserPassword"},
                  {200, "UserPassword"}};
  for (const auto& e : expected) {
    const std::optional<RawAnswer> answer = reader.next();
    ASSERT_TRUE(answer) << "came: " << reader.unread();
    EXPECT_EQ(answer->status, e.status) << answer->head;
    EXPECT_NE(answer->body.find(e.body_has), std::string::npos) << answer->body;
    EXPECT_FALSE(answer->closes());
  }
  EXPECT_FALSE(reader.ends(200)) << "the connection ended after the answers";
}

TEST(HostHostile, AHeadIsAnsweredWithTheLengthOfTheGetAndNoBody) {
  Site site;
  // The static page, and a page that a worker makes.
  for (const char* path : {"/page.htm", "/admin/index.htm"}) {
    SCOPED_TRACE(path);
    RawConnection connection(site.serving.port());
    ASSERT_TRUE(connection.send("HEAD " + std::string(path) +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" + get(path)));
    AnswerReader reader(connection.fd());
    const std::optional<RawAnswer> head = reader.next(true);
    ASSERT_TRUE(head);
    // The next answer begins right after the head.
    const std::optional<RawAnswer> whole = reader.next();
    ASSERT_TRUE(whole) << "came: " << reader.unread();
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(whole->head.rfind("HTTP/1.1 200 ", 0), 0u) << whole->head;
    EXPECT_EQ(head->header("Content-Length"), std::to_string(whole->body.size()));
    EXPECT_EQ(head->header("Content-Type"), whole->header("Content-Type"));
  }
}

TEST(HostHostile, OptionsOfTheServerListTheMethodsAndKeepTheConnection) {
  Site site;
  RawConnection connection(site.serving.port());
  ASSERT_TRUE(connection.send("OPTIONS * HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" + get("/page.htm")));
  AnswerReader reader(connection.fd());
  const std::optional<RawAnswer> options = reader.next();
  ASSERT_TRUE(options);
  EXPECT_EQ(options->status, 200);
  EXPECT_NE(options->header("Allow").find("GET"), std::string::npos) << options->head;
  EXPECT_NE(options->header("Allow").find("POST"), std::string::npos) << options->head;
  EXPECT_EQ(options->header("Content-Length"), "0");
  const std::optional<RawAnswer> page = reader.next();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->body, kPage);
}

struct Expecting {
  const char* what;
  std::string head;  // without its blank line
  std::string body;
  bool continues;  // a 100 Continue comes before the body is sent
  int status;
};

TEST(HostHostile, ABodyThatWaitsForContinueIsAskedForOnlyWhenItWillBeRead) {
  const std::string login_body =
      "UserName=admin&UserPassword=" + text::replace_all(ServingSite::kPassword, " ", "+");
  const std::string expect = "Expect: 100-continue\r\n";
  const Expecting cases[] = {
      {"a log-in",
       kLoginHead + kForm + expect + "Content-Length: " + std::to_string(login_body.size()) +
           "\r\n",
       login_body, true, 302},
      {"a post to a static page",
       "POST /page.htm HTTP/1.1\r\nHost: 127.0.0.1\r\n" + expect + "Content-Length: 5\r\n", "hello",
       false, 405},
      {"a log-in too large for no session",
       kLoginHead + kForm + expect + "Content-Length: 70000\r\n", std::string(70000, 'a'), false,
       413},
      {"a chunked post to the page without a session",
       kPageHead + kForm + expect + "Transfer-Encoding: chunked\r\n", "0\r\n\r\n", false, 302},
  };
  Site site;
  for (const Expecting& c : cases) {
    SCOPED_TRACE(c.what);
    RawConnection connection(site.serving.port());
    ASSERT_TRUE(connection.send(c.head + "\r\n"));
    AnswerReader reader(connection.fd());
    std::optional<RawAnswer> first = reader.next();
    ASSERT_TRUE(first) << "nothing came before the body";
    if (c.continues) {
      EXPECT_EQ(first->head, "HTTP/1.1 100 Continue\r\n\r\n");
      ASSERT_TRUE(connection.send(c.body));
      first = reader.next();
      ASSERT_TRUE(first);
    }
    EXPECT_EQ(first->status, c.status) << first->head;
    // A body left unread cannot be told from the next request.
    EXPECT_EQ(first->closes(), !c.continues) << first->head;
    if (!c.continues) {
      EXPECT_TRUE(reader.ends()) << reader.unread();
    }
  }
}

struct Chunked {
  const char* what;
  std::string request;
  int status;
  const char* body;  // of the answer, when it is 200
};

TEST(HostHostile, AChunkedBodyIsReadWithASessionAndRefusedUnreadWithout) {
  const std::string chunked = kForm + "Transfer-Encoding: chunked\r\n\r\n";
  const Chunked cases[] = {
      {"in pieces", kPageHead + "{cookie}" + chunked + "6\r\nprobe=\r\n3\r\nabc\r\n0\r\n\r\n", 200,
       "probe=abc"},
      {"with extensions and a trailer",
       kPageHead + "{cookie}" + chunked + "6;x=y\r\nprobe=\r\n3\r\nabc\r\n0\r\nX-T: 1\r\n\r\n", 200,
       "probe=abc"},
      {"in hexadecimal sizes", kPageHead + "{cookie}" + chunked + "A\r\nprobe=abcd\r\n0\r\n\r\n",
       200, "probe=abcd"},
      {"without a session", kPageHead + chunked + "6\r\nprobe=\r\n3\r\nabc\r\n0\r\n\r\n", 302, ""},
      // A log-in of unknown length counts as large, and it has no session yet.
      {"to the log-in", kLoginHead + "{cookie}" + chunked + "A\r\nUserName=a\r\n0\r\n\r\n", 413,
       ""},
  };
  Site site;
  for (const Chunked& c : cases) {
    SCOPED_TRACE(c.what);
    RawConnection connection(site.serving.port());
    ASSERT_TRUE(connection.send(site.with_session(c.request) + get("/page.htm")));
    AnswerReader reader(connection.fd());
    const std::optional<RawAnswer> answer = reader.next();
    ASSERT_TRUE(answer) << "came: " << reader.unread();
    EXPECT_EQ(answer->status, c.status) << answer->head;
    if (c.status != 200) {
      EXPECT_TRUE(answer->closes()) << answer->head;
      EXPECT_TRUE(reader.ends()) << reader.unread();
      continue;
    }
    EXPECT_EQ(answer->body, c.body);
    // The body ended where its last chunk said: the next request is read whole.
    const std::optional<RawAnswer> after = reader.next();
    ASSERT_TRUE(after) << "came: " << reader.unread();
    EXPECT_EQ(after->body, kPage);
  }
}

TEST(HostHostile, AnOldClientsConnectionEndsAfterItsAnswerUnlessKeptAlive) {
  const struct {
    const char* request;
    bool kept;
  } cases[] = {
      {"GET /page.htm HTTP/1.0\r\n\r\n", false},
      {"GET /admin/index.htm HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n", false},
      {"GET /page.htm HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", true},
      {"GET /page.htm HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", false},
  };
  Site site;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    const std::string version =
        std::string(c.request).substr(std::string(c.request).find("HTTP/"), 8);
    RawConnection connection(site.serving.port());
    ASSERT_TRUE(connection.send(c.request));
    AnswerReader reader(connection.fd());
    const std::optional<RawAnswer> answer = reader.next();
    ASSERT_TRUE(answer) << "came: " << reader.unread();
    EXPECT_EQ(answer->head.rfind(version + " 200 ", 0), 0u) << answer->head;
    if (!c.kept) {
      EXPECT_TRUE(answer->closes()) << answer->head;
      EXPECT_TRUE(reader.ends()) << reader.unread();
      continue;
    }
    EXPECT_TRUE(text::iequals(answer->header("Connection"), "keep-alive")) << answer->head;
    ASSERT_TRUE(connection.send(c.request));
    const std::optional<RawAnswer> again = reader.next();
    ASSERT_TRUE(again) << "the kept connection answered no second request";
    EXPECT_EQ(again->body, kPage);
  }
}

std::string head_of_fields(int fields, size_t padding = 0) {
  std::string head = "GET /page.htm HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  for (int i = 1; i < fields; ++i) head += "X-Field-" + std::to_string(i) + ": v\r\n";
  if (padding) head += "X-Padding: " + std::string(padding, 'p') + "\r\n";
  return head + "\r\n";
}

TEST(HostHostile, AHeadBeyondTheLimitsIsRefused431AndTheConnectionEnds) {
  const struct {
    const char* what;
    std::string request;
    int status;
  } cases[] = {
      {"a field of 64 KiB", head_of_fields(1, 64u << 10), 431},
      {"101 fields", head_of_fields(101), 431},
      {"100 fields", head_of_fields(100), 200},
      {"a head of 60 KiB", head_of_fields(1, 60u << 10), 200},
  };
  Site site;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RawConnection connection(site.serving.port());
    ASSERT_TRUE(connection.send(c.request));
    AnswerReader reader(connection.fd());
    const std::optional<RawAnswer> answer = reader.next();
    ASSERT_TRUE(answer) << "came: " << reader.unread();
    EXPECT_EQ(answer->status, c.status) << answer->head;
    EXPECT_EQ(answer->closes(), c.status != 200) << answer->head;
    if (c.status != 200) {
      EXPECT_TRUE(reader.ends()) << reader.unread();
    }
  }
}

TEST(HostHostile, ABodyLargerThanAllowedIsRefused413BeforeItIsSent) {
  const struct {
    const char* what;
    std::string head;
  } cases[] = {
      {"a log-in beyond what needs no session", kLoginHead + kForm + "Content-Length: 70000\r\n"},
      {"a post of 40 MiB with a session",
       kPageHead + "{cookie}" + kForm + "Content-Length: 41943040\r\n"},
      {"a post of 40 MiB without one", kPageHead + kForm + "Content-Length: 41943040\r\n"},
      {"a length of 19 digits with a session",
       kPageHead + "{cookie}" + kForm + "Content-Length: 9999999999999999999\r\n"},
  };
  Site site;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RawConnection connection(site.serving.port());
    ASSERT_TRUE(connection.send(site.with_session(c.head) + "\r\n"));
    AnswerReader reader(connection.fd());
    const std::optional<RawAnswer> answer = reader.next();
    ASSERT_TRUE(answer) << "no answer before the body";
    EXPECT_EQ(answer->status, 413) << answer->head;
    EXPECT_TRUE(answer->closes()) << answer->head;
    EXPECT_TRUE(reader.ends()) << reader.unread();
  }
}

TEST(HostHostile, ABodyThatComesTooSlowlyIsCutOff408) {
  Site site([](host::HttpHostOptions& o) {
    o.body_grace = 200ms;
    o.min_body_bytes_per_second = 1000;
  });
  // With the 100 Continue the body's clock starts as well.
  for (const std::string expect : {"", "Expect: 100-continue\r\n"}) {
    SCOPED_TRACE(expect);
    RawConnection connection(site.serving.port());
    ASSERT_TRUE(connection.send(kLoginHead + kForm + expect + "Content-Length: 1000\r\n\r\n"));
    AnswerReader reader(connection.fd());
    if (!expect.empty()) {
      const std::optional<RawAnswer> go_on = reader.next();
      ASSERT_TRUE(go_on);
      ASSERT_EQ(go_on->status, 100);
    }
    ASSERT_TRUE(connection.send("UserName=a"));
    // Due by then: 1000 bytes, a second past the grace.
    const std::optional<RawAnswer> answer = reader.next(false, 5000);
    ASSERT_TRUE(answer) << "the slow body was not cut off within 5 s";
    EXPECT_EQ(answer->status, 408) << answer->head;
    EXPECT_TRUE(answer->closes()) << answer->head;
  }
}

TEST(HostHostile, AKeptAliveConnectionLeftIdleEndsAtTheIdleTimeout) {
  Site site([](host::HttpHostOptions& o) { o.idle_timeout = 400ms; });
  RawConnection connection(site.serving.port());
  AnswerReader reader(connection.fd());
  // Each pause is well inside the idle time, all of them together are not.
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(connection.send(get("/page.htm"))) << i;
    const std::optional<RawAnswer> answer = reader.next();
    ASSERT_TRUE(answer) << i;
    EXPECT_EQ(answer->body, kPage) << i;
    std::this_thread::sleep_for(100ms);
  }
  const auto idle_since = std::chrono::steady_clock::now();
  EXPECT_TRUE(reader.ends(5000)) << "the idle connection was kept";
  EXPECT_GE(std::chrono::steady_clock::now() - idle_since, 200ms);
}

TEST(HostHostile, ConnectionsOfOneAddressBeyondItsCapAreAnswered503) {
  constexpr int kCap = 4;
  Site site([](host::HttpHostOptions& o) { o.connections_per_address = kCap; });
  std::vector<std::unique_ptr<RawConnection>> held;
  for (int i = 0; i < kCap; ++i) {
    held.push_back(std::make_unique<RawConnection>(site.serving.port()));
    ASSERT_TRUE(held.back()->send(get("/page.htm")));
    AnswerReader reader(held.back()->fd());
    ASSERT_TRUE(reader.next()) << i;
  }
  // A client that waits to be spoken to, and one that asks at once.
  for (const std::string& first : {std::string(), get("/page.htm")}) {
    SCOPED_TRACE(first);
    RawConnection over(site.serving.port());
    if (!first.empty()) {
      ASSERT_TRUE(over.send(first));
    }
    AnswerReader reader(over.fd());
    const std::optional<RawAnswer> answer = reader.next();
    ASSERT_TRUE(answer) << "came: " << reader.unread();
    EXPECT_EQ(answer->status, 503) << answer->head;
    EXPECT_TRUE(answer->closes());
    EXPECT_TRUE(reader.ends());
  }
  held.pop_back();
  // The server counts the closed one out once it has seen the close.
  bool served = false;
  for (int attempt = 0; attempt < 100 && !served; ++attempt) {
    RawConnection again(site.serving.port());
    AnswerReader reader(again.fd());
    const std::optional<RawAnswer> answer =
        again.send(get("/page.htm")) ? reader.next() : std::nullopt;
    served = answer && answer->status == 200;
    if (!served) std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(served) << "a place given back was not taken again";
}

}  // namespace
}  // namespace orvo::testing
