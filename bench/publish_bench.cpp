// The background publisher under editors at work: how long a change takes to
// reach the public pages, how many pages one ADD writes, and how fast the
// publish queue drains, all through `orvopro serve` as a browser reaches it.
//
//   publish_bench [--articles 10000[,100000]] [--seconds 20] [--editors 8] [--rate 10]
//                 [--adds 20] [--drain-wait 30] [--poll-ms 5]
//                 [--database postgresql://USER@HOST:PORT/DB] [--orvopro build/orvopro]
//                 [--cache build/bench-sites] [--keep-work] [--no-regeneration]
//
// For each size: the bench site (bench_site.h) copied, served, and all its
// pages written first (untimed). Then `--editors` sessions each post
// `--rate` changes a second for `--seconds`, ADD and Modify by turns, while
// a watcher (queue_watch.h) times each change from its answer to the moment
// the queue holds nothing enqueued before it. After the editors, the queue
// gets `--drain-wait` seconds to empty; then `--adds` single ADDs, one at a
// time, each waited out, show which files of the public folder one ADD
// writes. Prints a table of the figures, one column per size.
#include <httplib.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <thread>

#include "app/instance.h"
#include "bench_site.h"
#include "child_process.h"
#include "page_census.h"
#include "queue_watch.h"
#include "served_instance.h"
#include "store/database.h"
#include "store/db_clock.h"

namespace orvo::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// main fills this from the command line, makes both paths absolute and refuses values below 1 for
// seconds, editors, rate and poll_ms, which the code below relies on.
struct Options {
  std::vector<int> sizes{10000};
  int seconds = 20;
  int editors = 8;
  int rate = 10;  // changes a second, per editor
  int adds = 20;
  int drain_wait = 30;
  int poll_ms = 5;
  std::string database;  // a PostgreSQL server's address; "" for SQLite files
  fs::path orvopro = "build/orvopro";
  fs::path cache = "build/bench-sites";
  bool keep_work = false;
  bool regeneration = true;
  // The keyword of each change; "" gives each a word of its own. Every
  // article of the bench site has "sport", and every article page lists the
  // newest five of them: a change with it rewrites every article page.
  std::string keyword;
  int publisher_threads = 4;
};

// The sitemap is written a moment after the request that marks it
// (pages/sitemap_writer.h: 200 ms, and 1 s after the write before): a
// walk of the folder this long after an ADD sees it.
constexpr milliseconds kSitemapSettle{1500};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(v.size())));
  return v[std::min(v.size() - 1, rank == 0 ? 0 : rank - 1)];
}

double seconds_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// ---- the changes ---------------------------------------------------------

struct Category {
  std::string id, name;
};
// The chains that insert_articles gives out in turn, so each category holds half of the generated
// articles. An editor's number modulo 2 is the index here, in edit as in run_editors.
const Category kCategories[] = {{"2", "Sports"}, {"2,3", "Football"}};

// As long as a generated body but of other letters, so the first Modify of an article really
// changes its text.
const std::string kBody = "<p>" + std::string(2000, 'e') + "<BR>" + std::string(2000, 'f') + "</p>";

// The fields that ADD and Modify have in common; edit inserts the three that tell which article a
// Modify is for.
httplib::Params article_form(const std::string& result, const Category& c, const std::string& title,
                             const std::string& keyword) {
  return {{"result", result},  {"CategoryID", c.id}, {"CategoryName", c.name},
          {"Title", title},    {"Content", kBody},   {"Keyword", keyword},
          {"Author", "Bench"}, {"Source", "bench"},  {"Auditing", "1"}};
}

// The keyword a change carries: the option's, or a word of its own.
std::string keyword_of(const Options& o, const std::string& tag) {
  // Change 17 of editor 3 gets "desk3-17" and single ADD 4 gets "desksingle4", so no two changes
  // of a run share a keyword unless the option sets one.
  return o.keyword.empty() ? "desk" + tag : o.keyword;
}

struct Article {
  std::string id, file_name, date_path;
};

// `count` articles of the category from the middle of it: neither its
// newest nor its oldest pages.
std::vector<Article> middle_articles(store::Database& db, const Category& c, int count) {
  // The id is matched whole, so "2" does not count the articles of "2,3". Of 5,000 articles with
  // 404 wanted, the offset is 2,298. When the category has fewer than `count`, the offset is 0 and
  // the result is shorter than asked for.
  const long total =
      db.query("SELECT count(*) FROM News WHERE CategoryID = ?", {c.id}).field(0).integer();
  std::vector<Article> out;
  for (store::Cursor row = db.query(
           "SELECT NewsID, FileName, DatePath FROM News WHERE CategoryID = ? ORDER BY NewsID "
           "LIMIT ? OFFSET ?",
           {c.id, count, static_cast<std::int64_t>(std::max<long>(0, (total - count) / 2))});
       !row.eof(); row.next())
    out.push_back({row.field(0).text(), row.field(1).text(), row.field(2).text()});
  return out;
}

// What the answer says went wrong, "" when it shows `success`.
std::string failure_in(const httplib::Result& res, const std::string& success) {
  // The checks go from the outside in, as the result has no status or body without an answer. A
  // page with status 200 can still carry an error line, and one without the success text counts as
  // failed too.
  if (!res) return "no answer (" + httplib::to_string(res.error()) + ")";
  if (res->status != 200) return "status " + std::to_string(res->status);
  if (const std::string line = error_line_of(res->body); !line.empty()) return line;
  if (res->body.find(success) == std::string::npos)
    return "no \"" + success + "\" in: " + res->body.substr(0, 200);
  return "";
}

// Each editor's thread fills one of its own, so no lock is needed; run_editors adds them up after
// the threads have ended. last_answer starts at the clock's epoch, earlier than any real answer.
struct Tally {
  std::vector<double> add_ms, modify_ms;
  long errors = 0;
  std::string first_error;
  Clock::time_point last_answer{};
};

// One change posted; handed to the watcher once answered. False on failure.
bool post_change(httplib::Client& client, const std::string& cookie, const httplib::Params& form,
                 bool add, store::Database& db, QueueWatch& watch, Tally& tally) {
  const auto sent = Clock::now();
  auto res = client.Post("/admin/news/NewsSave.asp", {{"Cookie", cookie}}, form);
  // Taken before the database is asked for its time, so that query does not shorten the measured
  // way from answer to published page.
  const auto answered = Clock::now();
  // Set for failed answers as well: they too belong to the run whose end run_editors looks for.
  tally.last_answer = answered;
  const std::string failure =
      failure_in(res, add ? "The article has been added." : "NewsSave.asp?result=upindex");
  if (!failure.empty()) {
    if (tally.errors++ == 0) tally.first_error = failure;
    return false;
  }
  // Its commit came before the answer: every entry it enqueued is at or
  // before this clock time.
  watch.change(answered, store::database_now_ms(db));
  (add ? tally.add_ms : tally.modify_ms)
      .push_back(std::chrono::duration<double, std::milli>(answered - sent).count());
  return true;
}

// Shared by the editor threads through references, so what it refers to has to outlive them;
// run_editors joins the threads before any of it goes. The watcher takes calls from several
// threads at once.
struct EditorSetup {
  const Options& o;
  const ServedInstance& serve;
  const std::string& database;
  QueueWatch& watch;
  Clock::time_point start, end;
};

// Editor `number`: a change every 1/rate s from `start` (the editors spread
// over the period), ADD and Modify by turns, in its own category and
// session; a change that is late goes at once.
void edit(const EditorSetup& s, int number, const std::string& cookie,
          const std::vector<Article>& mine, Tally& tally) {
  const Category& category = kCategories[number % 2];
  // The connection and the database handle belong to this thread alone; sharing them would make
  // editors wait for one another.
  httplib::Client client = s.serve.client();
  store::Database db = store::Database::open(s.database);
  const auto period =
      std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / s.o.rate;
  // At 10 changes a second with 8 editors the period is 100 ms and editor 3 starts 37.5 ms in, so
  // the posts of all editors come 12.5 ms apart instead of in bursts.
  const auto offset = period * number / s.o.editors;
  for (long k = 0;; ++k) {
    // Counted from the start and not from the post before, so delays do not add up: an editor that
    // fell behind posts without pause until it has caught up.
    const auto at = s.start + offset + period * k;
    // Tests the time a change was due, not the present time. A late editor still posts what was
    // due before the end, so a run can last longer than --seconds.
    if (at >= s.end) break;
    std::this_thread::sleep_until(at);
    // The editor's number shifts the turn: at the same k, even editors add while odd ones modify,
    // and the load stays mixed.
    const bool add = (k + number) % 2 == 0;
    const std::string tag = std::to_string(number) + "-" + std::to_string(k);
    httplib::Params form;
    // An editor without articles adds on its Modify turns too. post_change is told the same below,
    // so the answer is checked, and its time recorded, as that of an ADD.
    if (add || mine.empty()) {
      form = article_form("ADD", category, "Bench change " + tag, keyword_of(s.o, tag));
    } else {
      // A Modify comes at every second k, so k / 2 grows by one from each to the next: k = 1, 3, 5
      // take articles 0, 1, 2. After the last article it starts over.
      const Article& a = mine[static_cast<size_t>(k / 2) % mine.size()];
      form = article_form("Modify", category, "Modified article " + a.id + " " + tag,
                          keyword_of(s.o, tag));
      form.insert({{"NewsID", a.id}, {"FileName", a.file_name}, {"DatePath", a.date_path}});
    }
    post_change(client, cookie, form, add || mine.empty(), db, s.watch, tally);
  }
}

// ---- figures -------------------------------------------------------------

struct QueueFigures {
  std::int64_t max_length = 0, end_length = 0;
  // NAN until the run has two reads at different times to take a rate from.
  double enqueued_per_s = NAN, settled_per_s = NAN;
  std::optional<double> drain_s;  // from the editors' end to the first empty read
  // Settled between the last read within the run and the first empty one after it.
  std::int64_t drained_entries = 0;
};

struct SingleAdds {
  std::vector<double> written;  // files per ADD
  // Sums over the ADDs that succeeded; print_details divides them by the size of `written`.
  std::map<std::string, double> kinds_total;
  int not_drained = 0;
  long errors = 0;
  std::string first_error;
  std::vector<double> latency_ms;                           // answer to published
  std::map<std::string, std::vector<std::string>> example;  // the last ADD's files by kind
  size_t example_files = 0;
  std::vector<std::string> example_removed;
  std::set<std::string> example_keys;
};

// All that one site size yields, and so one column of the printed table.
struct SizeFigures {
  int size = 0;
  double run_s = 0, server_cpu_s = 0;
  Tally tally;
  std::vector<double> latency_ms;
  size_t unsettled = 0;
  bool drained = false;
  QueueFigures queue;
  SingleAdds singles;
  long polls = 0;
  double poll_interval_ms = NAN;
  std::string watch_failure;
};

// Expects the samples in order of time. Reads from `start` to `stop` give the lengths and rates;
// the first later read with an empty queue gives the drain. If the last read of the run has 500
// settled and an empty read 0.4 s after `stop` has 515, then 15 entries drained in 0.4 s.
QueueFigures queue_figures(const std::vector<QueueWatch::Sample>& samples, Clock::time_point start,
                           Clock::time_point stop) {
  QueueFigures q;
  // Both point into `samples` and are used only within this call.
  const QueueWatch::Sample* first = nullptr;
  const QueueWatch::Sample* last = nullptr;
  for (const QueueWatch::Sample& s : samples) {
    if (s.at < start) continue;
    if (s.at <= stop) {
      if (!first) first = &s;
      last = &s;
      q.max_length = std::max(q.max_length, s.length);
      q.end_length = s.length;
    } else if (s.length == 0 && last) {
      q.drain_s = seconds_between(stop, s.at);
      q.drained_entries = s.settled - last->settled;
      break;
    }
  }
  // Two reads at the same moment would mean a division by zero. The counters run on, so only their
  // differences belong to this run.
  if (first && last && last->at > first->at) {
    const double span = seconds_between(first->at, last->at);
    q.enqueued_per_s = static_cast<double>(last->enqueues - first->enqueues) / span;
    q.settled_per_s = static_cast<double>(last->settled - first->settled) / span;
  }
  return q;
}

// ---- the parts -----------------------------------------------------------

void regenerate_all(const ServedInstance& serve, const std::string& cookie) {
  httplib::Client client = serve.client();
  const auto start = Clock::now();
  // Params is a multimap, so the repeated CategoryID fields are all sent.
  auto res = client.Post("/admin/news/NewsSave.asp", {{"Cookie", cookie}},
                         httplib::Params{{"result", "Ref"},
                                         {"CategoryID", "1"},
                                         {"CategoryID", "2"},
                                         {"CategoryID", "3"},
                                         {"reType", "12345"}});
  // The run hides its progress box as its last step.
  const std::string failure = failure_in(res, "showpro.style.display = 'none'");
  // Thrown, not tallied: figures from a site whose pages were only partly written would not
  // compare with others. main reports it and ends with 1.
  if (!failure.empty()) throw std::runtime_error("the regeneration failed: " + failure);
  std::printf("  wrote every page first in %.1f s\n", seconds_between(start, Clock::now()));
  std::fflush(stdout);
}

void run_editors(const Options& o, const ServedInstance& serve, const std::string& database,
                 QueueWatch& watch, SizeFigures& f) {
  std::vector<std::string> cookies;
  std::vector<std::vector<Article>> articles(static_cast<size_t>(o.editors));
  {
    store::Database db = store::Database::open(database);
    // Each editor modifies articles of its own, a new one each time.
    const int each = o.seconds * o.rate / 2 + 1;
    // Rounded up for an odd number of editors: with 7, the first category has 4 of them and the
    // second 3, and a stride of 4 fits both.
    const int editors_per_category = (o.editors + 1) / 2;
    for (int c = 0; c < 2; ++c) {
      const std::vector<Article> middle =
          middle_articles(db, kCategories[c], each * editors_per_category);
      // Deals the articles out like cards, so no two editors modify the same one. With 8 editors
      // the stride is 4, and editor 5 (second category) takes numbers 2, 6, 10 and so on. If the
      // category is short, an editor gets fewer, or none.
      for (int e = c; e < o.editors; e += 2)
        for (size_t i = static_cast<size_t>(e / 2); i < middle.size();
             i += static_cast<size_t>(editors_per_category))
          articles[static_cast<size_t>(e)].push_back(middle[i]);
    }
  }
  // The logins are done before the CPU reading and the start time, so they are in neither figure.
  for (int e = 0; e < o.editors; ++e) cookies.push_back(serve.log_in());
  // Sized before the threads start and not changed while they run: each holds a reference to its
  // own element, which growth would move.
  std::vector<Tally> tallies(static_cast<size_t>(o.editors));
  const double cpu_before = use_of(serve.pid()).cpu_seconds;
  // A little ahead, which gives the threads time to open their connections before the first change
  // is due.
  const auto start = Clock::now() + milliseconds(200);
  const EditorSetup setup{o,     serve, database,
                          watch, start, start + std::chrono::seconds(o.seconds)};
  {
    // A jthread joins when it is destroyed, so the end of this block waits for each editor's last
    // change.
    std::vector<std::jthread> editors;
    for (int e = 0; e < o.editors; ++e)
      editors.emplace_back([&, e] {
        const size_t i = static_cast<size_t>(e);
        // An exception that left the thread's function would end the whole program; here it
        // becomes one more error of this editor.
        try {
          edit(setup, e, cookies[i], articles[i], tallies[i]);
        } catch (const std::exception& ex) {
          if (tallies[i].errors++ == 0) tallies[i].first_error = ex.what();
        }
      });
  }
  // Read before the wait for the queue, so the publishing done during that wait is left out.
  f.server_cpu_s = use_of(serve.pid()).cpu_seconds - cpu_before;
  // The editors' end is their last answer: the watcher's reads after it
  // are the drain.
  auto stop = start;
  for (Tally& t : tallies) {
    // An editor that got no answer has the epoch here and cannot move `stop` below `start`.
    stop = std::max(stop, t.last_answer);
    f.tally.add_ms.insert(f.tally.add_ms.end(), t.add_ms.begin(), t.add_ms.end());
    f.tally.modify_ms.insert(f.tally.modify_ms.end(), t.modify_ms.begin(), t.modify_ms.end());
    // Tested before the errors are added up, so the message kept is that of the lowest-numbered
    // editor with an error, not the earliest in time.
    if (t.errors && !f.tally.errors) f.tally.first_error = t.first_error;
    f.tally.errors += t.errors;
  }
  f.run_s = seconds_between(start, stop);
  // Comes before the figures are fetched: changes that settle during this wait still get a
  // latency, and the samples then contain the drain.
  f.drained = watch.wait_drained(std::chrono::seconds(o.drain_wait));
  f.latency_ms = watch.latencies_ms();
  f.unsettled = watch.unsettled();
  f.queue = queue_figures(watch.samples(), start, stop);
}

// Single ADDs to "Sports", each waited out, and the files each one wrote.
void run_single_adds(const Options& o, const ServedInstance& serve, const fs::path& work,
                     const std::string& database, QueueWatch& watch, SizeFigures& f) {
  const fs::path root = app::InstancePaths(work).site_root;
  store::Database db = store::Database::open(database);
  const SiteNames names = site_names(db);
  httplib::Client client = serve.client();
  const std::string cookie = serve.log_in();
  // What the editors' last changes marked is written by now.
  std::this_thread::sleep_for(kSitemapSettle);
  SingleAdds& s = f.singles;
  Tally tally;
  // The watcher's list already holds the editors' latencies. What is added after this many entries
  // is taken for the single ADDs at the end.
  const size_t settled_before = watch.latencies_ms().size();
  for (int i = 0; i < o.adds; ++i) {
    const Census before = take_census(root);
    // The result is dropped on purpose: it clears the keys seen so far, so that those fetched
    // after the last ADD are its own.
    watch.take_keys_seen();
    const auto sent = Clock::now();
    if (!post_change(client, cookie,
                     article_form("ADD", kCategories[0], "Single addition " + std::to_string(i),
                                  keyword_of(o, "single" + std::to_string(i))),
                     true, db, watch, tally))
      continue;
    if (!watch.wait_drained(std::chrono::seconds(o.drain_wait))) ++s.not_drained;
    // Counts from the post, so the drain is part of the wait: after a drain of 2 s there is no
    // further pause, after one of 0.1 s the rest of the 1.5 s is waited out.
    std::this_thread::sleep_until(sent + kSitemapSettle);
    const CensusChange change = compare(before, take_census(root));
    s.written.push_back(static_cast<double>(change.written.size()));
    for (const std::string& path : change.written) s.kinds_total[kind_of(path, names)] += 1;
    // A failed ADD skips the rest of the loop, so when the last one fails the example stays empty.
    if (i == o.adds - 1) {
      s.example.clear();
      for (const std::string& path : change.written)
        s.example[kind_of(path, names)].push_back(path);
      s.example_files = change.written.size();
      s.example_removed = change.removed;
      s.example_keys = watch.take_keys_seen();
    }
  }
  s.errors = tally.errors;
  s.first_error = tally.first_error;
  const std::vector<double> all = watch.latencies_ms();
  // With 1,600 latencies before and 1,620 now, the last 20 are kept; min keeps the start within
  // the list.
  s.latency_ms.assign(
      all.begin() + static_cast<std::ptrdiff_t>(std::min(settled_before, all.size())), all.end());
}

// Measures one size from a new copy to its removal. The editors go before the single ADDs, which
// need a quiet queue to show what one change writes.
SizeFigures run_size(const Options& o, int size) {
  SizeFigures f;
  f.size = size;
  std::printf("== %d articles%s\n", size, o.database.empty() ? " (SQLite)" : " (PostgreSQL)");
  std::fflush(stdout);
  const fs::path cached = cached_site(o.cache, size, std::cout, o.database);
  const fs::path work = o.cache / ("publish-work-" + std::to_string(size));
  copy_site(cached, work, o.database);
  // Asked for after copy_site, which on PostgreSQL has just given the copy a database of its own.
  const std::string database = app::InstancePaths(work).db;
  {
    // Declared before the watcher and so destroyed after it; both are gone when the block ends,
    // before remove_site takes away the folder and the database. The log lies in the work folder
    // and goes with it unless --keep-work is given.
    ServedInstance serve(o.orvopro, work, std::nullopt, work / "serve-publish.log",
                         {"--publisher-threads", std::to_string(o.publisher_threads)});
    if (o.regeneration) regenerate_all(serve, serve.log_in());
    // Started after the regeneration, so its reads and the mean interval do not cover that.
    QueueWatch watch(database, milliseconds(o.poll_ms));
    const auto watch_start = Clock::now();
    // Whatever the writing of every page left in the queue goes first.
    if (!watch.wait_drained(std::chrono::seconds(o.drain_wait)))
      std::printf("  the queue was not empty %d s after the pages were written\n", o.drain_wait);
    run_editors(o, serve, database, watch, f);
    run_single_adds(o, serve, work, database, watch, f);
    f.polls = watch.polls();
    if (f.polls > 0)
      f.poll_interval_ms = 1000 * seconds_between(watch_start, Clock::now()) / f.polls;
    f.watch_failure = watch.failure();
  }
  if (!o.keep_work) remove_site(work, o.database);
  return f;
}

// ---- printing ------------------------------------------------------------

std::string fixed(double v, int decimals = 0) {
  if (std::isnan(v)) return "-";
  char s[64];
  std::snprintf(s, sizeof s, "%.*f", decimals, v);
  return s;
}

double mean(const std::vector<double>& v) {
  if (v.empty()) return NAN;
  double sum = 0;
  for (double x : v) sum += x;
  return sum / static_cast<double>(v.size());
}

// 10000 becomes "10k"; 2500 is no whole thousand and stays "2500".
std::string size_name(int size) {
  return size % 1000 == 0 ? std::to_string(size / 1000) + "k" : std::to_string(size);
}

void print_details(const SizeFigures& f) {
  const SingleAdds& s = f.singles;
  if (!f.watch_failure.empty()) std::printf("  WATCHER FAILED: %s\n", f.watch_failure.c_str());
  if (f.tally.errors)
    std::printf("  %ld failed changes, the first: %s\n", f.tally.errors,
                f.tally.first_error.substr(0, 300).c_str());
  if (s.errors)
    std::printf("  %ld failed single ADDs, the first: %s\n", s.errors,
                s.first_error.substr(0, 300).c_str());
  std::printf("  files written by one ADD, by kind, mean over %zu ADDs:", s.written.size());
  // Without a successful ADD there are no kinds either, so the division by the number of ADDs is
  // never reached with zero.
  for (const auto& [kind, total] : s.kinds_total)
    std::printf("  %s %s", kind.c_str(),
                fixed(total / static_cast<double>(s.written.size()), 1).c_str());
  std::printf("\n  the last single ADD wrote %zu files:\n", s.example_files);
  for (const auto& [kind, paths] : s.example) {
    std::printf("    %-18s %3zu:", kind.c_str(), paths.size());
    for (size_t i = 0; i < paths.size() && i < 4; ++i) std::printf(" %s", paths[i].c_str());
    std::printf("%s\n", paths.size() > 4 ? " ..." : "");
  }
  if (!s.example_removed.empty())
    std::printf("    and removed %zu, the first %s\n", s.example_removed.size(),
                s.example_removed.front().c_str());
  std::printf("  queue entries it made that the watcher saw: %zu", s.example_keys.size());
  size_t shown = 0;
  // Goes through the whole set but prints the first 12 keys; the count before them is that of the
  // full set.
  for (const std::string& key : s.example_keys)
    if (shown++ < 12) std::printf(" %s", key.c_str());
  std::printf("%s\n", s.example_keys.size() > 12 ? " ..." : "");
  std::fflush(stdout);
}

void print_table(const Options& o, const std::vector<SizeFigures>& all) {
  std::vector<std::pair<std::string, std::vector<std::string>>> rows;
  // Calls `cell` once for each size and stores the texts by row, as the figures are kept by size
  // but the table is printed line by line.
  const auto row = [&](const std::string& name, auto cell) {
    std::vector<std::string> cells;
    for (const SizeFigures& f : all) cells.push_back(cell(f));
    rows.emplace_back(name, cells);
  };
  row(std::to_string(o.editors) + " editors at " + std::to_string(o.rate) +
          "/s each: changes (ADD / Modify), per s",
      [](const SizeFigures& f) {
        // Only changes that succeeded. The rate is over the time to the last answer, so editors
        // that fell behind show as a rate below editors times --rate.
        const size_t n = f.tally.add_ms.size() + f.tally.modify_ms.size();
        return std::to_string(f.tally.add_ms.size()) + " / " +
               std::to_string(f.tally.modify_ms.size()) + ", " +
               fixed(static_cast<double>(n) / f.run_s, 1) + "/s" +
               (f.tally.errors ? " (" + std::to_string(f.tally.errors) + " errors)" : "");
      });
  row("ADD / Modify request, p50 / p99 ms", [](const SizeFigures& f) {
    return fixed(percentile(f.tally.add_ms, 0.5), 1) + " / " +
           fixed(percentile(f.tally.add_ms, 0.99), 1) + ", " +
           fixed(percentile(f.tally.modify_ms, 0.5), 1) + " / " +
           fixed(percentile(f.tally.modify_ms, 0.99), 1);
  });
  row("change to published, p50 / p90 / p99 / max ms", [](const SizeFigures& f) {
    // Unsettled changes have no latency and are missing from these percentiles, so their number is
    // shown beside them.
    const auto& v = f.latency_ms;
    return fixed(percentile(v, 0.5), 1) + " / " + fixed(percentile(v, 0.9), 1) + " / " +
           fixed(percentile(v, 0.99), 1) + " / " + fixed(percentile(v, 1.0), 1) + " (" +
           std::to_string(v.size()) + " settled" +
           (f.unsettled ? ", " + std::to_string(f.unsettled) + " not" : "") + ")";
  });
  row("queue drained within " + std::to_string(o.drain_wait) + " s after the editors",
      [](const SizeFigures& f) {
        // Two sources: the yes or no is what wait_drained returned, the seconds come from the
        // first empty read after the last answer.
        return std::string(f.drained ? "yes" : "no") +
               (f.queue.drain_s ? " (empty after " + fixed(*f.queue.drain_s, 2) + " s)" : "");
      });
  row("queue length during the run: max / at its end", [](const SizeFigures& f) {
    return std::to_string(f.queue.max_length) + " / " + std::to_string(f.queue.end_length);
  });
  row("queue entries during the run: enqueued / settled per s (seen)", [](const SizeFigures& f) {
    return fixed(f.queue.enqueued_per_s, 1) + " / " + fixed(f.queue.settled_per_s, 1);
  });
  row("drain after the editors: entries settled per s", [](const SizeFigures& f) {
    // Tells apart a queue that still had entries and was not seen empty from a run with nothing to
    // report.
    if (!f.queue.drain_s) return std::string(f.queue.end_length ? "- (never empty)" : "-");
    if (f.queue.drained_entries == 0) return std::string("- (nothing left)");
    // drain_s is above zero here, because queue_figures takes it from a read later than `stop`.
    return fixed(static_cast<double>(f.queue.drained_entries) / *f.queue.drain_s, 1) + " (" +
           std::to_string(f.queue.drained_entries) + " in " + fixed(*f.queue.drain_s, 2) + " s)";
  });
  row("server CPU s during the run", [](const SizeFigures& f) { return fixed(f.server_cpu_s, 1); });
  row("files written per single ADD: mean / max", [](const SizeFigures& f) {
    const auto& w = f.singles.written;
    return fixed(mean(w), 1) + " / " + fixed(percentile(w, 1.0)) + " (" + std::to_string(w.size()) +
           " ADDs" +
           (f.singles.not_drained ? ", " + std::to_string(f.singles.not_drained) + " undrained"
                                  : "") +
           ")";
  });
  row("single ADD to published, p50 / max ms", [](const SizeFigures& f) {
    return fixed(percentile(f.singles.latency_ms, 0.5), 1) + " / " +
           fixed(percentile(f.singles.latency_ms, 1.0), 1);
  });
  row("watcher: reads, mean interval ms", [](const SizeFigures& f) {
    return std::to_string(f.polls) + ", " + fixed(f.poll_interval_ms, 1);
  });

  // A Markdown table: the sizes as header, the separator line with one more column for the row
  // names, then the rows.
  std::printf("\n| publishing |");
  for (const SizeFigures& f : all) std::printf(" %s articles |", size_name(f.size).c_str());
  std::printf("\n|---|");
  for (size_t i = 0; i < all.size(); ++i) std::printf("---|");
  std::printf("\n");
  for (const auto& [name, cells] : rows) {
    std::printf("| %s |", name.c_str());
    for (const std::string& c : cells) std::printf(" %s |", c.c_str());
    std::printf("\n");
  }
}

}  // namespace
}  // namespace orvo::bench

// Returns 2 for a number out of range and 1 when a run throws; for --help and arguments it cannot
// parse, CLI11_PARSE returns a code of its own.
int main(int argc, char** argv) {
  using namespace orvo::bench;
  Options o;
  CLI::App cli{"The background publisher under editors at work (see bench/README.md)"};
  cli.add_option("--articles,--sizes", o.sizes, "site sizes in articles")
      ->delimiter(',')
      ->capture_default_str();
  cli.add_option("--seconds", o.seconds, "how long the editors work")->capture_default_str();
  cli.add_option("--editors", o.editors, "editors at once")->capture_default_str();
  cli.add_option("--rate", o.rate, "changes a second of each editor")->capture_default_str();
  cli.add_option("--adds", o.adds, "single ADDs whose files are counted")->capture_default_str();
  cli.add_option("--drain-wait", o.drain_wait, "seconds to wait for the queue to empty")
      ->capture_default_str();
  cli.add_option("--poll-ms", o.poll_ms, "the watcher's period")->capture_default_str();
  cli.add_option("--publisher-threads", o.publisher_threads, "the server's publisher threads")
      ->capture_default_str();
  cli.add_option("--keyword", o.keyword,
                 "keyword of every change (\"sport\": that of every bench article, whose pages "
                 "then all list it); a word of each change's own when absent");
  cli.add_option("--database", o.database,
                 "postgresql://USER@HOST:PORT/DB of a server to keep the sites' databases on "
                 "(the user makes them); SQLite files when absent");
  cli.add_option("--orvopro", o.orvopro, "the orvopro program to measure")->capture_default_str();
  cli.add_option("--cache", o.cache, "folder of the cached sites")->capture_default_str();
  cli.add_flag("--keep-work", o.keep_work, "keep each size's work copy of the site");
  // The "!" makes CLI11 store false when the flag is given, so `regeneration` stays true without
  // it.
  cli.add_flag("!--no-regeneration", o.regeneration,
               "leave the pages unwritten before the editors start");
  CLI11_PARSE(cli, argc, argv);
  // edit divides by the rate and by the number of editors, so zero must not get that far.
  if (o.editors < 1 || o.rate < 1 || o.seconds < 1 || o.poll_ms < 1) {
    std::cerr << "publish_bench: --editors, --rate, --seconds and --poll-ms must be at least 1\n";
    return 2;
  }
  try {
    // Database names contain a hash of this folder's path as text. Left relative,
    // "build/bench-sites" in two different checkouts would give the same names on a shared server,
    // and each bench would drop the other's databases.
    o.cache = std::filesystem::absolute(o.cache);
    // A bare name thus means a file in the current folder, not a program on PATH.
    o.orvopro = std::filesystem::absolute(o.orvopro);
    std::vector<SizeFigures> all;
    for (int size : o.sizes) {
      all.push_back(run_size(o, size));
      // Printed after each size, so the details of the finished ones are out even when a later
      // size throws and the table is not reached.
      print_details(all.back());
    }
    print_table(o, all);
  } catch (const std::exception& e) {
    std::cerr << "publish_bench: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
