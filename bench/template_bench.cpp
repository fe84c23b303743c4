// Throughput of the template engine: normalisation and expansion of a
// 100 KiB template with 20 loop blocks, and list rendering over a database of
// 10,000 articles. Prints rates; run it on an otherwise quiet machine.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "publish/desk.h"
#include "site/site_paths.h"
#include "site_generator.h"
#include "template/expand.h"
#include "template/normalise.h"

namespace {

using Clock = std::chrono::steady_clock;

// Seconds per run of `body`, over enough runs to last about half a second.
double seconds_per_run(const std::function<void()>& body) {
  int runs = 0;
  const auto start = Clock::now();
  // The body runs before the clock is first checked, so `runs` is at least 1 when it divides
  // below. A body of 1 ms runs about 500 times, one of 700 ms just once.
  do {
    body();
    ++runs;
  } while (Clock::now() - start < std::chrono::milliseconds(500));
  return std::chrono::duration<double>(Clock::now() - start).count() / runs;
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  using namespace orvo;
  std::string folder = (fs::temp_directory_path() / "orvo-bench-XXXXXX").string();
  // `mkdtemp` writes the chosen name over the X's in place, so `root` may be taken from `folder`
  // only after this call.
  if (!::mkdtemp(folder.data())) return 1;
  const fs::path root = folder;
  fs::create_directories(root / "public" / "admin" / "news");

  store::Database db = store::Database::open(root / "news.db", store::Database::Mode::kCreate);
  const int articles = 10000;
  bench::generate_site(db, articles);

  store::MemoryEventLog log;
  SystemClock clock;
  // A second connection to the same file, opened once the site is filled; the desk reads through
  // this one, not through `db`.
  store::Lease connection = store::Database::open(root / "news.db");
  publish::GatheredOutput response;
  publish::DeskSetup setup;
  setup.site = {"bench.example", site::site_root_url("bench.example", "/admin/news/NewsSave.asp"),
                root / "public"};
  setup.clock = &clock;
  setup.services.event_log = &log;
  // The desk is given the addresses of the log, clock and connection, so these are declared before
  // it and destroyed after it.
  publish::Desk desk(std::move(setup), &connection, response);

  const std::string templ = bench::generate_template(100 * 1024, 20);
  const double crul_s = seconds_per_run([&] { (void)tmpl::crul(templ); });
  std::printf("crul       %8.0f KiB/s  (%.3f ms per 100 KiB template)\n",
              templ.size() / 1024.0 / crul_s, crul_s * 1e3);

  const double expand_s = seconds_per_run([&] {
    // Each run expands its own copy of the template, and the copying counts in the time.
    std::string t = templ;
    (void)tmpl::crtemplet(desk, t, {0, "", "", "", "1"});
  });
  // The 200 is 20 blocks times 10 rows and must follow the block count given to
  // `generate_template`. At 5 ms a page this prints 200 pages/s and 40000 rows/s.
  std::printf("crtemplet  %8.1f pages/s (%.3f ms per page, 20 blocks of 10 rows: %.0f rows/s)\n",
              1 / expand_s, expand_s * 1e3, 200 / expand_s);

  const std::string all =
      "[qx:loop qx:newscount=" + std::to_string(articles) +
      "]<li><a href=\"[qx:newspath]\">[qx:title]</a> [qx:categoryname]</li>[/qx:loop]";
  std::string rendered;
  const double list_s = seconds_per_run([&] {
    std::string t = all;
    rendered = tmpl::crtemplet(desk, t, {-1, "", "", "", ""});
  });
  std::printf("pronews    %8.0f rows/s  (%d articles in %.1f ms, %zu bytes)\n", articles / list_s,
              articles, list_s * 1e3, rendered.size());
  // Text gathered in `response` during the runs is printed as errors, but the exit status stays 0.
  if (!response.text().empty()) std::printf("errors: %s\n", response.text().c_str());

  fs::remove_all(root);
  return 0;
}
