// The whole-system bench: for each site size, a regeneration run at one
// thread and at N, the latencies of ADD, upcategory, del and Modify over
// real HTTP requests, and the static pages per second against nginx, all
// through `orvopro serve` as a browser would reach it. Prints the table of
// figures at the end. Run it through bench/run_all.
#include <httplib.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "app/instance.h"
#include "bench_site.h"
#include "child_process.h"
#include "http_load.h"
#include "served_instance.h"
#include "store/database.h"

namespace orvo::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The command line's settings with their defaults. main fills them and makes the program and cache
// paths absolute before any part of the bench reads them. A fourth part, "shared", is not in the
// default list and has an effect only together with "regen".
struct Options {
  std::vector<int> sizes{1000, 10000, 100000};
  // hardware_concurrency may return 0 when the count is not known; the floor of 1 keeps a usable
  // number of threads.
  int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  int samples = 30;
  int connections = 32;
  int static_seconds = 5;
  int rounds = 3;
  std::vector<std::string> parts{"regen", "ops", "static"};
  fs::path orvopro = "build/orvopro";
  fs::path baseline;  // another orvopro whose static pages are loaded in the same turns
  fs::path cache = "build/bench-sites";
  bool keep_work = false;
  std::string database;  // a PostgreSQL server's address; "" for SQLite files
  fs::path figures;      // where the one-thread regeneration figures go, one a line
};

bool wants(const Options& o, const std::string& part) {
  return std::find(o.parts.begin(), o.parts.end(), part) != o.parts.end();
}

// ---- figures ------------------------------------------------------------

struct Latencies {
  // One entry for each request sent, failed ones included, in the order they were made; at() sorts
  // a copy and leaves this order alone.
  std::vector<double> ms;
  long errors = 0;
  std::string first_error;
  // The nearest-rank percentile. With 30 samples, p = 0.5 gives rank ceil(15) = 15 and so index
  // 14, and p = 0.99 gives ceil(29.7) = 30 and so index 29, the slowest sample. Rank 0 is taken as
  // the first sample, and the min keeps the index inside the list. Without samples the result is
  // NAN, which fixed() turns into "-".
  double at(double p) const {
    if (ms.empty()) return NAN;
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    const size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(sorted.size())));
    return sorted[std::min(sorted.size() - 1, rank == 0 ? 0 : rank - 1)];
  }
};

// One regeneration run. `seconds` is the wall time of the request; the CPU time and the peak
// memory are those of the server that took the request, so a helper's share is not in them when
// `servers` is 2. The figures are filled in even when `ok` is false, and the printing code marks
// them FAILED.
struct Regeneration {
  int threads = 0;
  int servers = 1;
  long articles = 0;
  double seconds = 0, cpu_seconds = 0, peak_mib = 0;
  bool ok = false;
  std::string note;
};

// A load that was not made has no value and shows as "-" in the table. The "other_spelling" loads
// are of the category's index.htm, the others of the article page in `page`.
struct StaticFigures {
  std::optional<LoadResult> ours, nginx, ours_other_spelling, baseline, baseline_other_spelling;
  std::string page;
};

// The results of one site size. The order of `regenerations` matters: run_size puts the one-thread
// run first and the two-server run last, and print_table and write_figures pick them by position.
struct SizeFigures {
  int size = 0;
  std::vector<Regeneration> regenerations;
  std::map<std::string, Latencies> operations;
  StaticFigures statics;
};

// ---- the server under test ----------------------------------------------

// `orvopro serve` of the instance, as the options name it.
class Serve : public ServedInstance {
 public:
  using ServedInstance::ServedInstance;
  // Takes the program from the options. The inherited constructors are still needed for the
  // baseline, whose program is o.baseline instead.
  Serve(const Options& o, const fs::path& instance, std::optional<int> jobs, const fs::path& log,
        const std::vector<std::string>& extra = {})
      : ServedInstance(o.orvopro, instance, jobs, log, extra) {}
};

// Looks for the option's name in the help text. The answer decides whether regenerate passes
// --jobs and whether run_size makes a second run at N threads.
bool serve_has_jobs(const Options& o) {
  return run_and_capture({o.orvopro.string(), "serve", "--help"}).find("--jobs") !=
         std::string::npos;
}

// One POST to the page; its wall time in milliseconds, errors counted.
double timed_post(httplib::Client& client, const std::string& cookie, const httplib::Params& form,
                  Latencies& into, const std::string& success_mark) {
  const auto start = Clock::now();
  auto res = client.Post("/admin/news/NewsSave.asp", {{"Cookie", cookie}}, form);
  // The clock stops before the body is searched, so the checks below are not part of the sample.
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  std::string why;
  if (!res)
    why = "no answer";
  else if (res->status != 200)
    why = "status " + std::to_string(res->status);
  else if (const std::string line = error_line_of(res->body); !line.empty())
    why = line;
  else if (res->body.find(success_mark) == std::string::npos)
    why = "no success message in: " + res->body.substr(0, 300);
  // The count goes up only when there is a reason, and the text is kept for the first failure
  // alone.
  if (!why.empty() && into.errors++ == 0) into.first_error = why;
  // A failed request leaves its time here too, so the percentiles cover all requests and must be
  // read together with the error count.
  into.ms.push_back(ms);
  return ms;
}

// ---- regeneration -------------------------------------------------------

long articles_of(const std::string& db_file) {
  store::Database db = store::Database::open(db_file);
  // CategoryID is compared as text: this counts the articles filed under "2" alone or under the
  // pair "2,3".
  return db.query("SELECT count(*) FROM News WHERE CategoryID IN ('2', '2,3')").field(0).integer();
}

// `period`: regenerate only the articles of these days ("" for all).
// `servers` 2: a second server of the instance (--shared-state) helps the first.
Regeneration regenerate(const Options& o, const fs::path& work, int threads, bool jobs_supported,
                        const std::string& period = "", int servers = 1) {
  Regeneration r;
  r.threads = threads;
  r.servers = servers;
  r.articles = articles_of(app::InstancePaths(work).db);
  const std::vector<std::string> shared =
      servers > 1 ? std::vector<std::string>{"--shared-state"} : std::vector<std::string>{};
  // Declared before `serve` and therefore destroyed after it, so the helper is there for the whole
  // of the timed run.
  std::optional<Serve> helper;
  if (servers > 1) {
    helper.emplace(o, work, threads, work / ("serve-helper-" + std::to_string(threads) + ".log"),
                   shared);
    // The starter shares its run once the helper's first beat is in.
    store::Database db = store::Database::open(app::InstancePaths(work).db);
    while (db.query("SELECT count(*) FROM RegenServer").field(0).integer() < 1)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Without --jobs support the server runs at its own default, and `threads` then only labels the
  // result and the log.
  Serve serve(o, work, jobs_supported ? std::optional<int>(threads) : std::nullopt,
              work / ("serve-regen-" + std::to_string(threads) + ".log"), shared);
  const std::string cookie = serve.log_in();
  httplib::Client client = serve.client();
  // Read after the login, so that the server's start and the login do not count as CPU time of the
  // run.
  const ProcessUse before = use_of(serve.pid());
  const auto start = Clock::now();
  // Params is a multimap, so both CategoryID fields are sent; a plain map would keep just one of
  // them.
  httplib::Params form{
      {"result", "Ref"}, {"CategoryID", "2"}, {"CategoryID", "3"}, {"reType", "12345"}};
  if (!period.empty()) form.insert({{"sTime", period}, {"eTime", period}});
  auto res = client.Post("/admin/news/NewsSave.asp", {{"Cookie", cookie}}, form);
  r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const ProcessUse after = use_of(serve.pid());
  // CPU time adds up over the life of the process, so the difference is the run's own. A peak
  // cannot be subtracted and is taken as it stands, start and login included.
  r.cpu_seconds = after.cpu_seconds - before.cpu_seconds;
  r.peak_mib = after.peak_mib;
  // The run hides its progress box as its last step.
  r.ok = res && res->status == 200 &&
         res->body.find("showpro.style.display = 'none'") != std::string::npos;
  // The first reason that fits is noted. An error line is noted even when the page ran to its end,
  // so a note can stand beside a true `ok`. Of an unfinished page the last 300 characters are
  // kept, as they show how far it came: a body of 1000 is cut from position 700.
  if (!res)
    r.note = "no answer";
  else if (const std::string line = error_line_of(res->body); !line.empty())
    r.note = line;
  else if (!r.ok)
    r.note = "unfinished: " + res->body.substr(res->body.size() > 300 ? res->body.size() - 300 : 0);
  return r;
}

// ---- operations ---------------------------------------------------------

const std::string kLong = std::string(1300, 'p');

// Builds the fields that ADD and Modify share. For Modify, run_operations adds the NewsID,
// FileName and DatePath of the article to change.
httplib::Params article_form(const std::string& result, const std::string& title,
                             const std::string& content) {
  return {{"result", result},  {"CategoryID", "2"},  {"CategoryName", "Sports"},
          {"Title", title},    {"Content", content}, {"Keyword", "sport"},
          {"Author", "Bench"}, {"Source", "bench"},  {"Auditing", "1"}};
}

struct Article {
  std::string id, file_name, date_path;
};

// Articles of "Sports" in NewsID order, `count` of them from `offset`.
std::vector<Article> sports_articles(const std::string& db_file, long offset, int count) {
  store::Database db = store::Database::open(db_file);
  std::vector<Article> out;
  // The sort makes an offset mean the same place from one call to the next. The rows are copied
  // out, and the cursor and the database are gone on return, before the caller posts its next
  // change. Near the end of the category the list is shorter than `count`, or empty.
  for (store::Cursor c = db.query(
           "SELECT NewsID, FileName, DatePath FROM News WHERE CategoryID = '2' ORDER BY NewsID "
           "LIMIT ? OFFSET ?",
           {count, static_cast<int64_t>(offset)});
       !c.eof(); c.next())
    out.push_back({c.field(0).text(), c.field(1).text(), c.field(2).text()});
  return out;
}

long sports_count(const std::string& db_file) {
  store::Database db = store::Database::open(db_file);
  return db.query("SELECT count(*) FROM News WHERE CategoryID = '2'").field(0).integer();
}

// Times four operations through one server and one keep-alive client: additions with their
// category updates first, then changes, then deletions. It leaves the site altered, which is why
// run_size calls it after the static part.
void run_operations(const Options& o, const fs::path& work, SizeFigures& figures) {
  const std::string db_file = app::InstancePaths(work).db;
  Serve serve(o, work, std::nullopt, work / "serve-operations.log");
  const std::string cookie = serve.log_in();
  httplib::Client client = serve.client();
  // References into a std::map stay valid when further keys are added, so all four can be held
  // through the loops below.
  auto& add = figures.operations["ADD"];
  auto& upcategory = figures.operations["upcategory"];
  auto& del = figures.operations["del"];
  auto& modify = figures.operations["Modify"];

  for (int i = 0; i < o.samples; ++i) {
    // Two page marks split the body into three pages, each a paragraph of 1300 letters.
    const std::string three_pages =
        "<p>" + kLong + "</p>[qx:page]<p>" + kLong + "</p>[qx:page]<p>" + kLong + "</p>";
    timed_post(client, cookie,
               article_form("ADD", "Bench addition " + std::to_string(i), three_pages), add,
               "The article has been added.");
    // Sent straight after each ADD, so that each sample is an update that follows an addition.
    timed_post(client, cookie,
               {{"result", "upcategory"},
                {"CategoryID", "2"},
                {"CategoryName", "Sports"},
                {"CategoryPath", "sports"},
                {"UpParentCategoryID", ""}},
               upcategory, "NewsSave.asp?result=upindex");
  }

  // Articles from the middle of the category: neither the newest nor the oldest pages.
  const long middle = sports_count(db_file) / 2;
  // The list is read once, before the first change. `middle` was counted after the additions, so
  // it allows for those that were stored.
  for (const Article& a : sports_articles(db_file, middle, o.samples)) {
    httplib::Params form =
        article_form("Modify", "Modified article " + a.id,
                     "<p>" + std::string(2000, 'm') + "<BR>" + std::string(2000, 'n') + "</p>");
    // Sent back just as the database holds them, beside the new title and body.
    form.insert({{"NewsID", a.id}, {"FileName", a.file_name}, {"DatePath", a.date_path}});
    timed_post(client, cookie, form, modify, "NewsSave.asp?result=upindex");
  }

  // Ten neighbours at a time, as ticked on one page of the article list.
  const long start = std::max<long>(0, middle - 10L * o.samples - 10);
  // With a middle of 500 and 30 samples, `start` is 500 - 300 - 10 = 190, and the 300 deletions
  // take offsets 190 to 489, below the articles that Modify changed. In a small category `start`
  // stops at 0.
  for (int i = 0; i < o.samples; ++i) {
    httplib::Params form{{"result", "exe"},
                         {"exe", "del"},
                         {"CategoryID", "2"},
                         {"CategoryName", "Sports"},
                         {"CategoryPath", "sports"}};
    // The ones before were deleted: the next ten are at the same place.
    for (const Article& a : sports_articles(db_file, start, 10)) form.insert({"DelID", a.id});
    // One sample is the whole request for up to ten articles, not the time per article.
    timed_post(client, cookie, form, del, "NewsSave.asp?result=upindex");
  }
}

// ---- static pages -------------------------------------------------------

class Nginx {
 public:
  // The members are set in the order of their declaration: the port, then the configuration that
  // names it, then the child that reads that file. Reordering the fields would break this. The -e
  // option sends the messages from before the configuration is read to the work folder too. If
  // nginx does not listen in time, the throw still destroys child_, as it is already complete.
  Nginx(const fs::path& nginx, const fs::path& work, const fs::path& root)
      : port_(free_port()),
        conf_(write_conf(work, root, port_)),
        child_({nginx.string(), "-p", (work / "nginx").string(), "-c", conf_.string(), "-e",
                (work / "nginx" / "error.log").string()},
               work / "nginx" / "stderr.log") {
    if (!wait_for_port(port_, std::chrono::seconds(20)))
      throw std::runtime_error("nginx did not start; see " + (work / "nginx").string());
  }
  int port() const { return port_; }

 private:
  // Debian's defaults where they bear on speed: a worker per core,
  // sendfile, an access log; the log goes nowhere, as the host's does here.
  static fs::path write_conf(const fs::path& work, const fs::path& root, int port) {
    const fs::path dir = work / "nginx";
    fs::create_directories(dir);
    const fs::path conf = dir / "nginx.conf";
    // The stream is closed as the function returns, so the file is complete before the child
    // starts.
    std::ofstream out(conf);
    // Started as root, nginx would run its workers as an unprivileged user, who may not be able to
    // read the work folder; hence "user root". With "daemon off" the started process stays the
    // server instead of going into the background, so child_ keeps hold of it. The pid file and
    // the temporary folders lie under the work folder, so none of the system's own paths are
    // needed.
    out << (::geteuid() == 0 ? "user root;\n" : "") << "worker_processes auto;\n"
        << "pid " << (dir / "nginx.pid").string() << ";\n"
        << "daemon off;\n"
        << "events { worker_connections 1024; }\n"
        << "http {\n"
        << (fs::exists("/etc/nginx/mime.types") ? "  include /etc/nginx/mime.types;\n" : "")
        << "  sendfile on;\n  tcp_nopush on;\n"
        << "  access_log /dev/null;\n"
        << "  client_body_temp_path " << (dir / "body").string() << ";\n"
        << "  proxy_temp_path " << (dir / "proxy").string() << ";\n"
        << "  fastcgi_temp_path " << (dir / "fastcgi").string() << ";\n"
        << "  uwsgi_temp_path " << (dir / "uwsgi").string() << ";\n"
        << "  scgi_temp_path " << (dir / "scgi").string() << ";\n"
        << "  server {\n    listen 127.0.0.1:" << port << ";\n    root " << root.string()
        << ";\n  }\n}\n";
    return conf;
  }

  int port_;
  fs::path conf_;
  Child child_;
};

// The newest generated article of "Sports", as its page's address.
std::string article_page(const std::string& db_file) {
  store::Database db = store::Database::open(db_file);
  // The title filter passes over what run_operations writes ("Bench addition", "Modified
  // article"). The highest NewsID counts as the newest.
  store::Cursor c = db.query(
      "SELECT DatePath, FileName FROM News WHERE CategoryID = '2' AND Title LIKE 'Generated%' "
      "ORDER BY NewsID DESC LIMIT 1");
  return "/sports/" + c.field(0).text() + "/" + c.field(1).text() + ".htm";
}

// A refused connection or a time-out leaves `res` empty and counts as a no, just like another
// status.
bool answers_200(int port, const std::string& path) {
  httplib::Client c("127.0.0.1", port);
  auto res = c.Get(path);
  return res && res->status == 200;
}

// Takes the median of each figure by itself, so the rate, p50 and p99 may come from different
// runs. Failures are added up, and the other fields, such as `tool`, are the first run's. There
// must be at least one run. Rates of 900, 1200 and 1000 sort to 900, 1000, 1200, and index 3 / 2 =
// 1 gives 1000; an even count gives the upper of the middle two.
LoadResult median_of(std::vector<LoadResult> runs) {
  const auto middle = [&](auto field) {
    std::vector<double> v;
    for (const LoadResult& r : runs) v.push_back(field(r));
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  LoadResult m = runs.front();
  m.requests_per_second = middle([](const LoadResult& r) { return r.requests_per_second; });
  m.p50_ms = middle([](const LoadResult& r) { return r.p50_ms; });
  m.p99_ms = middle([](const LoadResult& r) { return r.p99_ms; });
  m.failures = 0;
  for (const LoadResult& r : runs) m.failures += r.failures;
  return m;
}

// Loads one article page from each server with the same client and the same number of connections.
// The page must already have been generated in `work`, which run_size sees to.
void run_static(const Options& o, const fs::path& work, StaticFigures& figures) {
  // Pages newer than the host's settle time are read from disk each time.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  figures.page = article_page(app::InstancePaths(work).db);
  Serve serve(o, work, std::nullopt, {});
  std::optional<Nginx> nginx;
  // nginx is an extra: if it is not installed, does not start or does not serve the page, `nginx`
  // stays empty and its cell shows "-".
  if (const auto program = find_program("nginx")) {
    try {
      nginx.emplace(*program, work, work / "public");
      if (!answers_200(nginx->port(), figures.page)) {
        std::cerr << "  nginx does not serve " << figures.page << "; leaving it out\n";
        nginx.reset();
      }
    } catch (const std::exception& e) {
      std::cerr << "  " << e.what() << "; leaving nginx out\n";
      nginx.reset();
    }
  }
  // Here a failure ends the bench, since a rate measured on error answers would say nothing about
  // the page.
  if (!answers_200(serve.port(), figures.page))
    throw std::runtime_error("orvopro does not serve " + figures.page);
  std::optional<Serve> baseline;
  // The baseline serves the same work folder alongside our server, so both are asked for the same
  // files.
  if (!o.baseline.empty()) baseline.emplace(o.baseline, work, std::nullopt, fs::path());
  const std::string other_spelling = "/sports/index.htm";
  // One second of load whose result is dropped, so that the first counted round does not fall on a
  // server that has only just started.
  load({serve.port(), figures.page, o.connections, 1});  // warm-up
  std::vector<LoadResult> ours, theirs, before, other, other_before;
  // Turn about, so that a busy moment of the machine falls on all of them.
  for (int round = 0; round < o.rounds; ++round) {
    // Each call lasts o.static_seconds: three rounds of 5 seconds on three servers take about 45
    // seconds.
    const auto page_on = [&](int port) {
      return load({port, figures.page, o.connections, o.static_seconds});
    };
    if (nginx) theirs.push_back(page_on(nginx->port()));
    if (baseline) before.push_back(page_on(baseline->port()));
    ours.push_back(page_on(serve.port()));
  }
  // The index page gets a single run per server, so median_of hands back that run's own figures.
  other.push_back(load({serve.port(), other_spelling, o.connections, o.static_seconds}));
  if (baseline)
    other_before.push_back(
        load({baseline->port(), other_spelling, o.connections, o.static_seconds}));
  figures.ours = median_of(ours);
  if (nginx) figures.nginx = median_of(theirs);
  figures.ours_other_spelling = median_of(other);
  if (baseline) {
    figures.baseline = median_of(before);
    figures.baseline_other_spelling = median_of(other_before);
  }
}

// ---- one size -----------------------------------------------------------

// The day of the newest generated article, as "YYYY-MM-DD".
std::string last_day(const fs::path& instance) {
  store::Database db = store::Database::open(app::InstancePaths(instance).db);
  // Compared as text, the largest date is also the latest, because the year comes first. The first
  // ten characters are the day; a time after it is dropped.
  return db.query("SELECT max(InputDate) FROM News WHERE Title LIKE 'Generated%'")
      .field(0)
      .text()
      .substr(0, 10);
}

// Called as soon as a size is done, so its figures are on record even if a later size throws and
// the closing table is never printed.
void print_progress(const SizeFigures& f) {
  for (const Regeneration& r : f.regenerations)
    std::printf(
        "  regeneration, %d server(s), %d thread(s): %ld articles in %.2f s = %.0f/s, %.2f CPU s, "
        "peak %.0f MiB%s%s\n",
        r.servers, r.threads, r.articles, r.seconds, r.articles / r.seconds, r.cpu_seconds,
        r.peak_mib, r.ok ? "" : "  FAILED: ", r.note.c_str());
  for (const auto& [name, l] : f.operations)
    std::printf("  %-10s p50 %8.1f ms  p99 %8.1f ms  (%zu samples, %ld errors%s%s)\n", name.c_str(),
                l.at(0.5), l.at(0.99), l.ms.size(), l.errors, l.errors ? ": " : "",
                l.first_error.substr(0, 200).c_str());
  const auto show = [](const char* what, const std::optional<LoadResult>& r) {
    if (r)
      std::printf("  %-28s %9.0f requests/s  p50 %.2f ms  p99 %.2f ms  (%s, %ld failures)\n", what,
                  r->requests_per_second, r->p50_ms, r->p99_ms, r->tool.c_str(), r->failures);
  };
  show("static, orvopro:", f.statics.ours);
  show("static, nginx:", f.statics.nginx);
  show("static index.htm, orvopro:", f.statics.ours_other_spelling);
  show("static, baseline:", f.statics.baseline);
  show("static index.htm, baseline:", f.statics.baseline_other_spelling);
  // Output to a file or pipe is buffered; the flush makes these lines show up while the next size
  // is still running.
  std::fflush(stdout);
}

// Measures one size on a copy, so that the runs do not alter the cached site. Regeneration goes
// first because it writes the pages that run_static asks for, and the operations go last because
// they add, change and delete articles. If a step throws, remove_site is not reached and the work
// copy stays behind.
SizeFigures run_size(const Options& o, int size, bool jobs_supported) {
  SizeFigures f;
  f.size = size;
  std::printf("== %d articles\n", size);
  std::fflush(stdout);
  const fs::path cached = cached_site(o.cache, size, std::cout, o.database);
  const fs::path work = o.cache / ("work-" + std::to_string(size));
  copy_site(cached, work, o.database);
  if (wants(o, "regen")) {
    f.regenerations.push_back(regenerate(o, work, 1, jobs_supported));
    // Left out at one job, where it would only repeat the run above.
    if (jobs_supported && o.jobs != 1)
      f.regenerations.push_back(regenerate(o, work, o.jobs, jobs_supported));
    // Added last, after the N-thread run at the same thread count that the table compares it with.
    if (wants(o, "shared")) f.regenerations.push_back(regenerate(o, work, o.jobs, true, "", 2));
  } else if (wants(o, "static")) {
    // The pages the static part serves: the last day's articles (the
    // newest among them) and every category page, untimed.
    const Regeneration r = regenerate(o, work, o.jobs, jobs_supported, last_day(cached));
    // The figures of this run are dropped and only its success counts: without the pages
    // run_static would have nothing to load.
    if (!r.ok) throw std::runtime_error("the regeneration of the last day failed: " + r.note);
  }
  if (wants(o, "static")) run_static(o, work, f.statics);
  if (wants(o, "ops")) run_operations(o, work, f);
  print_progress(f);
  if (!o.keep_work) remove_site(work, o.database);
  return f;
}

// ---- the table ----------------------------------------------------------

std::string fixed(double v, int decimals = 0) {
  // Latencies::at gives NAN when there are no samples.
  if (std::isnan(v)) return "-";
  char s[64];
  std::snprintf(s, sizeof s, "%.*f", decimals, v);
  return s;
}

// 1000 becomes "1k" and 100000 "100k"; 1500 is not a whole number of thousands and stays "1500".
std::string size_name(int size) {
  return size % 1000 == 0 ? std::to_string(size / 1000) + "k" : std::to_string(size);
}

// Gathers the rows first and then prints them as a Markdown table with one column per size. A part
// that was not asked for gets no row, while a size that lacks a figure gets "-" in its cell.
void print_table(const Options& o, const std::vector<SizeFigures>& all, bool jobs_supported) {
  std::vector<std::pair<std::string, std::vector<std::string>>> rows;
  // Calls `cell` for each size at once and keeps only the strings, so the lambdas passed in may
  // capture locals by reference.
  const auto row = [&](const std::string& name, auto cell) {
    std::vector<std::string> cells;
    for (const SizeFigures& f : all) cells.push_back(cell(f));
    rows.emplace_back(name, cells);
  };
  // Null when the size has fewer runs, as in a build without --jobs, where there is only the
  // first.
  const auto regen = [](const SizeFigures& f, size_t i) -> const Regeneration* {
    return i < f.regenerations.size() ? &f.regenerations[i] : nullptr;
  };
  if (wants(o, "regen")) {
    row("regeneration (\"Ref\", all page kinds), 1 thread: articles/s (CPU s)",
        [&](const SizeFigures& f) {
          const Regeneration* r = regen(f, 0);
          return r ? fixed(r->articles / r->seconds) + " (" + fixed(r->cpu_seconds, 1) + " s)" +
                         (r->ok ? "" : " FAILED")
                   : "-";
        });
    row("regeneration, " + std::to_string(o.jobs) + " threads: articles/s (CPU s)",
        [&](const SizeFigures& f) {
          const Regeneration* r = regen(f, 1);
          if (!jobs_supported) return std::string("no --jobs in this build");
          return r ? fixed(r->articles / r->seconds) + " (" + fixed(r->cpu_seconds, 1) + " s)" +
                         (r->ok ? "" : " FAILED")
                   : std::string("-");
        });
  }
  if (wants(o, "shared"))
    row("regeneration, two servers of one database (--shared-state) at " + std::to_string(o.jobs) +
            " threads each: articles/s (speed-up over one)",
        [&](const SizeFigures& f) {
          const Regeneration* one = regen(f, 1);
          const Regeneration* two = f.regenerations.empty() ? nullptr : &f.regenerations.back();
          // The last run is the two-server one only if its `servers` says so. The speed-up is the
          // ratio of wall times: 40 s alone and 25 s together give "1.60x".
          if (!two || two->servers != 2 || !one) return std::string("-");
          return fixed(two->articles / two->seconds) + " (" +
                 fixed(one->seconds / two->seconds, 2) + "x)" + (two->ok ? "" : " FAILED");
        });
  if (wants(o, "ops")) {
    // The first of each pair must match a key that run_operations files its samples under. The
    // lambda takes `key = key` because C++17 does not let a lambda capture a structured binding
    // directly.
    for (const auto& [key, name] : std::vector<std::pair<std::string, std::string>>{
             {"ADD", "ADD with a 3-page body, p50 / p99 ms"},
             {"upcategory", "\"upcategory\" after an ADD, p50 / p99 ms"},
             {"del", "\"exe=del\" of 10 articles, p50 / p99 ms"},
             {"Modify", "Modify, p50 / p99 ms"}})
      row(name, [&, key = key](const SizeFigures& f) {
        const auto it = f.operations.find(key);
        if (it == f.operations.end()) return std::string("-");
        return fixed(it->second.at(0.5), 1) + " / " + fixed(it->second.at(0.99), 1) +
               (it->second.errors ? " (" + std::to_string(it->second.errors) + " errors)" : "");
      });
  }
  if (wants(o, "static")) {
    const auto load_cell = [](const std::optional<LoadResult>& r) {
      return r ? fixed(r->requests_per_second) + " requests/s, p99 " + fixed(r->p99_ms, 2) + " ms"
               : std::string("-");
    };
    row("static article page, " + std::to_string(o.connections) + " connections",
        [&](const SizeFigures& f) { return load_cell(f.statics.ours); });
    row("nginx, same page and client", [&](const SizeFigures& f) {
      std::string cell = load_cell(f.statics.nginx);
      // The share needs both figures: 45000 requests/s against 60000 from nginx gives "75%".
      if (f.statics.ours && f.statics.nginx)
        cell += " (ours " +
                fixed(100 * f.statics.ours->requests_per_second /
                      f.statics.nginx->requests_per_second) +
                "%)";
      return cell;
    });
    row("static index page by its other spelling (index.htm)",
        [&](const SizeFigures& f) { return load_cell(f.statics.ours_other_spelling); });
    if (!o.baseline.empty()) {
      row("baseline build: static article page",
          [&](const SizeFigures& f) { return load_cell(f.statics.baseline); });
      row("baseline build: index.htm",
          [&](const SizeFigures& f) { return load_cell(f.statics.baseline_other_spelling); });
    }
  }
  if (wants(o, "regen"))
    row("peak memory of the regeneration (1 / N threads), MB", [&](const SizeFigures& f) {
      // Joins the peaks in the order of the runs, so a two-server run adds one more at the end.
      // The factor turns MiB into MB of a million bytes: 500 MiB is 524 MB.
      std::string cell;
      for (const Regeneration& r : f.regenerations)
        cell += (cell.empty() ? "" : " / ") + fixed(r.peak_mib * 1.048576);
      return cell.empty() ? "-" : cell;
    });

  std::printf("\n| workload |");
  for (const SizeFigures& f : all) std::printf(" %s articles |", size_name(f.size).c_str());
  std::printf("\n|---|");
  // The line under the header needs a cell for the workload column and one per size, or Markdown
  // does not take the lines as a table.
  for (size_t i = 0; i < all.size(); ++i) std::printf("---|");
  std::printf("\n");
  for (const auto& [name, cells] : rows) {
    std::printf("| %s |", name.c_str());
    for (const std::string& c : cells) std::printf(" %s |", c.c_str());
    std::printf("\n");
  }
}

// "SIZE NAME VALUE" lines of the one-thread regenerations, the names that
// bench/baseline.json records them by (bench/run_all sets them side by side).
void write_figures(const fs::path& file, const std::vector<SizeFigures>& all) {
  // Mode "w" empties an existing file, so it holds the figures of this run only.
  std::FILE* out = std::fopen(file.c_str(), "w");
  if (!out) throw std::runtime_error("cannot write " + file.string());
  for (const SizeFigures& f : all) {
    // A size whose first run is absent or failed gets no lines at all, so a reader of the file
    // must not count on finding each size.
    if (f.regenerations.empty() || !f.regenerations[0].ok) continue;
    const Regeneration& r = f.regenerations[0];
    // At size 10000, 10000 articles in 50 s with 20 CPU seconds give 200 for articles_per_s and
    // 1000 * 20 / 10000 = 2.000 for cpu_ms_per_article.
    std::fprintf(out, "%d articles_per_s %.0f\n%d cpu_ms_per_article %.3f\n%d peak_mb %.0f\n",
                 f.size, r.articles / r.seconds, f.size, 1000 * r.cpu_seconds / r.articles, f.size,
                 r.peak_mib * 1.048576);
  }
  std::fclose(out);
}

}  // namespace
}  // namespace orvo::bench

int main(int argc, char** argv) {
  using namespace orvo::bench;
  Options o;
  CLI::App cli{"The whole-system bench of orvopro (see bench/README.md)"};
  cli.add_option("--sizes", o.sizes, "site sizes in articles")
      ->delimiter(',')
      ->capture_default_str();
  cli.add_option("--jobs", o.jobs, "threads of the second regeneration run")->capture_default_str();
  cli.add_option("--samples", o.samples, "requests per operation")->capture_default_str();
  cli.add_option("--connections", o.connections, "connections of the static load")
      ->capture_default_str();
  cli.add_option("--static-seconds", o.static_seconds, "length of one static load run")
      ->capture_default_str();
  cli.add_option("--rounds", o.rounds, "static load runs per server, taken in turns")
      ->capture_default_str();
  cli.add_option("--parts", o.parts, "what to measure: regen, ops, static, shared (with regen)")
      ->delimiter(',')
      ->capture_default_str();
  cli.add_option("--orvopro", o.orvopro, "the orvopro program to measure")->capture_default_str();
  cli.add_option("--cache", o.cache, "folder of the cached sites")->capture_default_str();
  cli.add_option("--baseline", o.baseline,
                 "another orvopro program (an older build) whose static pages are measured in the "
                 "same turns");
  cli.add_option("--figures", o.figures,
                 "a file to write the one-thread regeneration figures to, one a line");
  cli.add_flag("--keep-work", o.keep_work, "keep each size's work copy of the site");
  cli.add_option("--database", o.database,
                 "postgresql://USER@HOST:PORT/DB of a server to keep the sites' databases on, "
                 "one database per site (the user makes them); SQLite files when absent");
  // The macro itself returns from main on a wrong option or on --help, with the parser's exit
  // code.
  CLI11_PARSE(cli, argc, argv);
  try {
    // Done before any child gets these paths: nginx looks up a relative configuration or root path
    // from its -p folder, not from the current one.
    o.cache = std::filesystem::absolute(o.cache);
    o.orvopro = std::filesystem::absolute(o.orvopro);
    if (!o.baseline.empty()) o.baseline = std::filesystem::absolute(o.baseline);
    const bool jobs = serve_has_jobs(o);
    if (!jobs) std::printf("(orvopro serve has no --jobs yet: one regeneration run per size)\n");
    std::vector<SizeFigures> all;
    // A throw from one size ends the loop, and then neither the table nor the figures file is
    // written.
    for (int size : o.sizes) all.push_back(run_size(o, size, jobs));
    print_table(o, all, jobs);
    if (!o.figures.empty()) write_figures(o.figures, all);
  } catch (const std::exception& e) {
    std::cerr << "site_bench: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
