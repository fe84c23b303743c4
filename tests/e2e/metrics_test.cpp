// GET /metrics and GET /healthz of the real HTTP host: the lines are of the
// exposition format, the counters move with the requests, a client outside
// the allowed ranges is refused, and the health follows the database.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "app/serve_metrics.h"
#include "e2e/server_process.h"
#include "support/metrics_lines.h"
#include "support/private_postgres.h"
#include "support/served_instance.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kPassword = "metrics-password";

httplib::Client client_from(int port, const std::string& source = "127.0.0.1") {
  httplib::Client c("127.0.0.1", port);
  c.set_interface(source);
  c.set_read_timeout(60, 0);
  return c;
}

// A failure travels in the error field instead of a fatal assertion, which gtest allows only in
// functions that return void. Callers must therefore check that error is empty before they trust
// the figures.
MetricsLines metrics_of(int port) {
  auto res = client_from(port).Get("/metrics");
  if (!res || res->status != 200) {
    MetricsLines failed;
    failed.error = "GET /metrics: " + (res ? std::to_string(res->status) : "no answer");
    return failed;
  }
  EXPECT_EQ(res->get_header_value("Content-Type"), "text/plain; version=0.0.4; charset=utf-8");
  return parse_metrics(res->body);
}

TEST(MetricsEndpoint, CountersMoveWithTheRequests) {
  ServedInstance served({.admin_password = kPassword, .demo = true});
  // The tests compare differences from this first reading, so whatever the host counted while it
  // started does not matter.
  const MetricsLines before = metrics_of(served.port());
  ASSERT_EQ(before.error, "");
  auto c = client_from(served.port());
  ASSERT_EQ(c.Get("/index.htm")->status, 200);
  ASSERT_EQ(c.Get("/index.htm")->status, 200);
  ASSERT_EQ(c.Get("/no-such-page.htm")->status, 404);
  ASSERT_EQ(c.Post("/admin/login", "UserName=admin&UserPassword=wrong",
                   "application/x-www-form-urlencoded")
                ->status,
            401);
  // A negative figure from before is taken as 0: with -1 before and 2 after, the move is 2 and not
  // 3.
  const auto moved_in = [&](const MetricsLines& after, const std::string& series) {
    return after.value(series) - std::max(0.0, before.value(series));
  };
  // The duration count has no status label, so the two pages found and the one not found add up to
  // 3 on the static route.
  const struct {
    const char* series;
    double by;
  } cases[] = {
      {R"(orvo_http_requests_total{route="static",status="200"})", 2},
      {R"(orvo_http_requests_total{route="static",status="404"})", 1},
      {R"(orvo_http_requests_total{route="login",status="401"})", 1},
      {R"(orvo_http_request_duration_seconds_count{route="static"})", 3},
      {R"(orvo_login_refusals_total{reason="wrong_password"})", 1},
  };
  // A request is counted once its answer has left, so the client may ask
  // again a moment before the count of its last answer is in.
  const auto all_moved = [&](const MetricsLines& after) {
    // The move must be exact, so a request counted twice never satisfies this; the loop below then
    // runs out and the expectations after it name the series.
    for (const auto& k : cases)
      if (moved_in(after, k.series) != k.by) return false;
    return true;
  };
  MetricsLines after = metrics_of(served.port());
  int asked = 1;  // the GETs of /metrics before `after`'s
  // At most 99 further readings, 50 ms apart. A reading that failed ends the loop early, and the
  // assertion below shows its error.
  for (; asked < 100 && after.error.empty() && !all_moved(after); ++asked) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    after = metrics_of(served.port());
  }
  ASSERT_EQ(after.error, "");
  const auto moved = [&](const std::string& series) { return moved_in(after, series); };
  for (const auto& k : cases) EXPECT_EQ(moved(k.series), k.by) << k.series;
  // The GETs of /metrics itself: the first one at least, each one at most.
  const double asked_for_figures =
      moved(R"(orvo_http_requests_total{route="metrics",status="200"})");
  EXPECT_GE(asked_for_figures, 1);
  // The reading in `after` cannot include its own GET, as that is counted only once its answer has
  // left. After two rounds of the loop `asked` is 3, and the figure may be 1, 2 or 3.
  EXPECT_LE(asked_for_figures, asked);
  // No series is named after a path that a client asked for.
  for (const auto& [series, value] : after.samples)
    EXPECT_EQ(series.find("no-such-page"), std::string::npos) << series;
}

TEST(MetricsEndpoint, AClientOutsideTheAllowedRangesIsRefused) {
  ServedInstance served({.admin_password = kPassword, .configure = [](host::HttpHostOptions& o) {
                           o.metrics_allowed = app::metrics_access({"127.0.0.2/32"});
                         }});
  auto refused = client_from(served.port(), "127.0.0.1").Get("/metrics");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 403);
  // The refusal must not carry any figures in its body either.
  EXPECT_EQ(refused->body.find("orvo_"), std::string::npos);
  auto allowed = client_from(served.port(), "127.0.0.2").Get("/metrics");
  ASSERT_TRUE(allowed);
  EXPECT_EQ(allowed->status, 200);
  EXPECT_EQ(parse_metrics(allowed->body).error, "");
}

TEST(MetricsAccess, RangesAndTheLoopbackDefault) {
  const struct {
    std::vector<std::string> ranges;
    const char* address;
    bool allowed;
  } cases[] = {
      {{}, "127.0.0.1", true},
      {{}, "127.9.8.7", true},
      {{}, "::1", true},
      {{}, "::ffff:127.0.0.1", true},
      {{}, "10.0.0.1", false},
      {{}, "not an address", false},
      {{"127.0.0.1/32"}, "127.0.0.2", false},
      {{"10.0.0.0/8", "fd00::/8"}, "10.200.1.1", true},
      {{"10.0.0.0/8", "fd00::/8"}, "fd12::5", true},
      {{"10.0.0.0/8", "fd00::/8"}, "127.0.0.1", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(app::metrics_access(c.ranges)(c.address), c.allowed)
        << c.address << " with " << c.ranges.size() << " range(s)";
  // An IPv4 prefix has at most 32 bits. The bad range throws when the check is built, before any
  // client is asked about.
  EXPECT_THROW(app::metrics_access({"10.0.0.0/33"}), std::exception);
}

TEST(HealthEndpoint, AnswersOkWhileTheDatabaseDoes) {
  ServedInstance served({.admin_password = kPassword});
  auto res = client_from(served.port()).Get("/healthz");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, "ok\n");
}

// A host of a database of its own that the test stops: the shared test
// server must stay up for every other test.
TEST(HealthEndpoint, Answers503OnceThePostgreSqlServerIsStopped) {
  const auto programs = PrivatePostgres::programs();
  if (!programs) GTEST_SKIP() << "no PostgreSQL server is installed";
  PrivatePostgres pg(*programs);
  TempDir dir;
  fs::create_directories(dir.path() / "public");
  fs::create_directories(dir.path() / "data");
  // The options hold a plain pointer to the pools, so they are declared before the host and
  // outlive it.
  store::ConnectionPools pools;
  host::HttpHostOptions options;
  options.site_root = dir.path() / "public";
  options.database = pg.address();
  options.event_log = dir.path() / "data" / "events.log";
  options.log_requests = false;
  options.use_syslog = false;
  options.pools = &pools;
  host::HttpHost host(options, [](const host::ObjectContext&) {});
  // Port 0 lets the system choose a free port. Binding comes before the thread starts, so the port
  // is known here and the clients can use it.
  const int port = host.bind("127.0.0.1", 0);
  std::thread serving([&] { host.run(); });
  // The 200 before the stop shows that the host did reach the database, so the 503 after it comes
  // from the stop and not from a wrong address.
  auto up = client_from(port).Get("/healthz");
  pg.stop();
  auto down = client_from(port).Get("/healthz");
  // Stop and join come before the first assertion: a failed ASSERT returns from the test, and
  // destroying a thread not yet joined would end the whole program.
  host.stop();
  serving.join();
  ASSERT_TRUE(up && down);
  EXPECT_EQ(up->status, 200) << up->body;
  EXPECT_EQ(down->status, 503);
  EXPECT_NE(down->body.find("does not answer"), std::string::npos) << down->body;
}

// `orvopro serve` adds the publisher's, the pools' and the runs' figures.
TEST(MetricsEndpoint, ServeAddsThePublishQueueThePoolsAndTheRuns) {
  TempDir dir;
  const app::InstancePaths paths(dir.path() / "site");
  // Declared before the server process, so it is destroyed after it and the database outlasts the
  // program that uses it.
  TestDatabase place(suite_engine(), paths.db);
  app::create_instance(paths.root,
                       {.admin_password = kPassword, .demo = true, .database = place.for_init()});
  ServerProcess server(paths.root, {"--metrics-allow", "127.0.0.0/8"}, "serve");
  const MetricsLines lines = metrics_of(server.port());
  ASSERT_EQ(lines.error, "");
  // The families are looked up among the declared types and not among the samples, so the check
  // does not depend on their values.
  for (const char* family : {"orvo_publish_queue_length", "orvo_publish_queue_oldest_age_seconds",
                             "orvo_pages_written_total", "orvo_db_connections",
                             "orvo_regeneration_articles", "orvo_http_requests_total"})
    EXPECT_TRUE(lines.types.count(family)) << family;
  // No regeneration was started, so its total is exactly 0. How many connections are lent or
  // opened depends on what the server is doing, so those two need only not be negative.
  EXPECT_EQ(lines.value(R"(orvo_regeneration_articles{state="total"})"), 0);
  EXPECT_GE(lines.value(R"(orvo_db_connections{state="lent"})"), 0);
  EXPECT_GE(lines.value(R"(orvo_db_connections_opened_total)"), 0);
}

}  // namespace
}  // namespace orvo::testing
