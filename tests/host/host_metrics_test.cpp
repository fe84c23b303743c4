/*
 * Checks the metrics text a server would expose by writing it out and reading it back. The
 * HostMetrics tests count requests or refusals, have write() append to a MetricsText, and look
 * series up by full name and labels in what parse_metrics returns, where an empty error means the
 * text was well formed. The last two tests take the halves apart: the writer against exact bytes,
 * and the parser against malformed text, since a parser that took anything would prove nothing
 * here.
 */
#include "host/host_metrics.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "support/metrics_lines.h"

namespace orvo::host {
namespace {

using namespace std::chrono_literals;
using testing::parse_metrics;

TEST(HostMetrics, AnEmptyRegistryIsOfTheFormat) {
  MetricsText text;
  HostMetrics().write(text);
  const auto lines = parse_metrics(text.text());
  EXPECT_EQ(lines.error, "");
  EXPECT_EQ(lines.types.at("orvo_http_request_duration_seconds"), "histogram");
  EXPECT_EQ(lines.value(R"(orvo_login_refusals_total{reason="throttled"})"), 0);
}

TEST(HostMetrics, RequestsLandInTheirRouteStatusAndBucket) {
  HostMetrics m;
  m.count_request(Route::kStatic, 200, 300us);
  m.count_request(Route::kStatic, 200, 7ms);
  // Longer than the le="10" bound, so it shows in +Inf and in the count but not in that bucket.
  m.count_request(Route::kStatic, 404, 20s);
  m.count_request(Route::kPage, 999, 1ms);  // no such status: counted as 0
  m.count_login_refusal(LoginRefusal::kWrongPassword);
  MetricsText text;
  m.write(text);
  const auto lines = parse_metrics(text.text());
  ASSERT_EQ(lines.error, "") << text.text();
  // Buckets are cumulative: 300us is within 0.001, 7ms first within 0.01, and 20s just within
  // +Inf, which gives 1, 1, 2, 2, 3 below. The 1ms page request falls in le="0.001", so a bound
  // includes its own value.
  const struct {
    const char* series;
    double value;
  } cases[] = {
      {R"(orvo_http_requests_total{route="static",status="200"})", 2},
      {R"(orvo_http_requests_total{route="static",status="404"})", 1},
      {R"(orvo_http_requests_total{route="page",status="0"})", 1},
      {R"(orvo_http_request_duration_seconds_bucket{route="static",le="0.001"})", 1},
      {R"(orvo_http_request_duration_seconds_bucket{route="static",le="0.005"})", 1},
      {R"(orvo_http_request_duration_seconds_bucket{route="static",le="0.01"})", 2},
      {R"(orvo_http_request_duration_seconds_bucket{route="static",le="10"})", 2},
      {R"(orvo_http_request_duration_seconds_bucket{route="static",le="+Inf"})", 3},
      {R"(orvo_http_request_duration_seconds_count{route="static"})", 3},
      {R"(orvo_http_request_duration_seconds_bucket{route="page",le="0.001"})", 1},
      {R"(orvo_login_refusals_total{reason="wrong_password"})", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(lines.value(c.series), c.value) << c.series;
  // 0.0003 + 0.007 + 20 seconds; compared with a tolerance because the sum is a floating-point
  // one.
  EXPECT_NEAR(lines.value(R"(orvo_http_request_duration_seconds_sum{route="static"})"), 20.0073,
              1e-9);
  // Statuses never seen make no series.
  EXPECT_EQ(lines.samples.count(R"(orvo_http_requests_total{route="static",status="500"})"), 0u);
}

TEST(HostMetrics, CountsFromManyThreadsAddUp) {
  HostMetrics m;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) m.count_request(Route::kScript, 200, 1ms);
    });
  // All threads must have ended before write(), or the totals could miss requests still being
  // counted. 8 threads of 10000 make 80000, and one lost update would show.
  for (auto& t : threads) t.join();
  MetricsText text;
  m.write(text);
  const auto lines = parse_metrics(text.text());
  EXPECT_EQ(lines.value(R"(orvo_http_requests_total{route="script",status="200"})"), 80000);
  EXPECT_EQ(lines.value(R"(orvo_http_request_duration_seconds_count{route="script"})"), 80000);
}

TEST(MetricsText, LabelValuesAreEscapedAndNumbersShortest) {
  MetricsText text;
  text.family("x_total", "counter", "A help\nover two lines.");
  text.sample("x_total", {{"name", "a\"b\\c\nd"}}, 0.1);
  EXPECT_EQ(text.text(),
            "# HELP x_total A help\\nover two lines.\n# TYPE x_total counter\n"
            "x_total{name=\"a\\\"b\\\\c\\nd\"} 0.1\n");
  EXPECT_EQ(parse_metrics(text.text()).error, "");
}

TEST(MetricsLines, TheParserRefusesWhatIsNotTheFormat) {
  const struct {
    const char* text;
    const char* why;
  } cases[] = {
      {"x 1\n", "before its TYPE"},
      {"# TYPE x counter\nx{a=b} 1\n", "not a sample"},
      {"# TYPE x counter\nx one\n", "not a number"},
      {"# TYPE x kind\n", "malformed TYPE"},
      {"# TYPE x counter\nx 1\nx 2\n", "twice"},
  };
  // Looks for a part of the message, so its other wording may change; an empty error fails too, as
  // the part is not found in it.
  for (const auto& c : cases)
    EXPECT_NE(parse_metrics(c.text).error.find(c.why), std::string::npos)
        << c.text << parse_metrics(c.text).error;
}

}  // namespace
}  // namespace orvo::host
