// The soak: a served instance under a steady mixed load for a given time,
// then checked whole. 8 editors add, change, move and delete articles, one
// regeneration runs at a time, 50 readers fetch pages, count clicks and post
// reviews. At the end every article row must have its pages and every page
// its row, no sub-page may hold more than its category's PageSize, and the
// server's memory and open files must not have grown past a bound. Prints
// the throughput and latencies of each kind of request and every error line.
// Not a test: run it by hand (see bench/README.md).
//
//   soak [--minutes 10] [--orvopro build/orvopro] [--editors 8] [--readers 50]
//        [--url HOST:PORT --dir INSTANCE --password P [--pid PID]] [--no-reader-scripts]
#include <httplib.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include "app/instance.h"
#include "child_process.h"
#include "host/file_cache.h"
#include "site/site_paths.h"
#include "soak_figures.h"
#include "store/database.h"
#include "support/site_check.h"

namespace orvo::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
  double minutes = 10;
  fs::path orvopro = "build/orvopro";
  int editors = 8, readers = 50;
  int articles_per_editor = 100;           // an editor deletes rather than adds beyond this
  int reader_pause_ms = 50;                // between a reader's requests
  bool reader_scripts = true;              // ClickCount.asp and add-review.asp
  std::string url;                         // HOST:PORT of a served instance; else one is started
  fs::path dir;                            // the instance's folder
  std::string password = "soak password";  // of the user admin
  pid_t pid = 0;                           // of the server, for its memory and open files
  fs::path keep;  // where to make the instance (default: a fresh temp folder)
};

// The two top-level demo categories the editors work in.
struct Category {
  std::string id, name, path;
};
const Category kCategories[] = {{"1", "News", "news"}, {"2", "Sports", "sports"}};

// ---- the server --------------------------------------------------------------

class Target {
 public:
  // With a URL this only splits the address: no server is started, and o.pid stays as the caller
  // gave it. Otherwise it makes a demo instance, serves it, and writes the folder and process ID
  // back into the options, which is why run() builds the Target before it reads o.dir.
  explicit Target(Options& o) {
    if (!o.url.empty()) {
      const size_t colon = o.url.rfind(':');
      host_ = o.url.substr(0, colon);
      port_ = std::stoi(o.url.substr(colon + 1));
      return;
    }
    // A folder given without a URL is used as it stands: it is neither emptied here nor removed by
    // the destructor.
    if (o.dir.empty()) {
      o.dir = o.keep.empty()
                  ? fs::temp_directory_path() / ("orvo-soak-" + std::to_string(::getpid()))
                  : o.keep;
      fs::remove_all(o.dir);
      // Only the temp folder is marked for removal. A --keep folder is emptied before the run too,
      // but is left in place afterwards.
      made_ = o.keep.empty();
      dir_ = o.dir;
    }
    // The port is chosen before init because the same number goes into the instance's address and
    // into the serve command.
    port_ = free_port();
    const std::string init =
        run_and_capture({o.orvopro.string(), "init", o.dir.string(), "--demo", "--admin-password",
                         o.password, "--address", "127.0.0.1:" + std::to_string(port_)});
    // Each request writes an access-log line: far too many to keep for a long run.
    server_.emplace(std::vector<std::string>{o.orvopro.string(), "serve", o.dir.string(), "--host",
                                             host_, "--port", std::to_string(port_)});
    if (!wait_for_port(port_, std::chrono::seconds(60)))
      throw std::runtime_error("orvopro serve did not start: " + init);
    o.pid = server_->pid();
  }
  ~Target() {
    // The child process object goes first, and only then the folder it was serving from.
    server_.reset();
    if (made_) fs::remove_all(dir_);
  }
  // Each call makes a separate client, so every thread has its own connection. The long read
  // timeout lets a slow regeneration show up as a high latency rather than as a missing answer.
  httplib::Client client() const {
    httplib::Client c(host_, port_);
    c.set_read_timeout(std::chrono::minutes(10));
    c.set_keep_alive(true);
    c.set_tcp_nodelay(true);
    return c;
  }
  std::string address() const { return host_ + ":" + std::to_string(port_); }

 private:
  std::string host_ = "127.0.0.1";
  int port_ = 0;
  std::optional<Child> server_;
  bool made_ = false;
  fs::path dir_;
};

// Success is a redirect; any other status throws. Only the part of Set-Cookie before the first ';'
// is kept, since the attributes after it do not belong in a Cookie request header.
std::string log_in(httplib::Client& client, const std::string& password) {
  auto res = client.Post("/admin/login",
                         httplib::Params{{"UserName", "admin"}, {"UserPassword", password}});
  if (!res || res->status != 302) throw std::runtime_error("cannot log in as admin");
  const std::string cookie = res->get_header_value("Set-Cookie");
  return cookie.substr(0, cookie.find(';'));
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The line of the page that shows its first failure, or "".
std::string failure_in(const httplib::Result& res, const std::string& success) {
  // The checks run from the outside in: no answer, wrong status, an error text inside a 200 page,
  // then a missing success text. An empty `success` skips the last one.
  if (!res) return "no answer (" + httplib::to_string(res.error()) + ")";
  if (res->status != 200) return "status " + std::to_string(res->status);
  const size_t at = res->body.find("Routine : OrvoPronewssave");
  if (at != std::string::npos) {
    // The excerpt runs from the start of the marker's line to 41 characters past the start of the
    // marker. If the marker is on the first line, `from` is npos and the unsigned subtraction
    // wraps to at + 1, which gives the same end point.
    const size_t from = res->body.rfind('\n', at);
    return res->body.substr(from == std::string::npos ? 0 : from + 1, at - from + 40);
  }
  if (!success.empty() && res->body.find(success) == std::string::npos)
    return "no \"" + success + "\" in: " + res->body.substr(0, 200);
  return "";
}

// ---- editors ------------------------------------------------------------------

struct Owned {
  std::string id, chain, file_name, date_path;
};

// One editor thread. It holds references to objects in run(), which joins all threads before it
// returns. The cookie is a copy of its own, so that post() can replace it without touching the
// other editors.
struct Editor {
  const Options& o;
  const Target& target;
  SoakFigures& figures;
  const std::atomic<bool>& running;
  int number;
  std::string cookie;  // its own session

  void operator()() {
    // An exception that left the thread function would end the whole process. Recorded as an
    // error, it stops this editor alone and still makes the run not clean.
    try {
      work();
    } catch (const std::exception& e) {
      figures.record("editor", 0, Outcome::kError,
                     "editor " + std::to_string(number) + " stopped: " + e.what());
    }
  }

  void work() {
    // The seed depends on the number alone (editor 0 gets 1, editor 1 gets 7920), so editors
    // differ from each other but repeat their own random sequence from run to run.
    std::mt19937 rng(static_cast<unsigned>(number) * 7919u + 1);
    httplib::Client client = target.client();
    store::Database db = store::Database::open(app::InstancePaths(o.dir).db);
    const std::string author = "soak-" + std::to_string(number);
    for (long n = 0; running; ++n) {
      // The list is read anew from the database each round, so it holds what the server really
      // stored. The author name ties each row to one editor, so two editors do not change the same
      // article.
      std::vector<Owned> own;
      for (store::Cursor c =
               db.query("SELECT NewsID, CategoryID, FileName, DatePath FROM News WHERE Author = ?",
                        {author});
           !c.eof(); c.next())
        own.push_back({c.field(0).text(), c.field(1).text(), c.field(2).text(), c.field(3).text()});
      // In the normal case the rolls give 40% adds, 25% changes, 15% moves and 20% deletes. Once
      // the editor is full, rolls below 40 fall through to a change, which makes it 65%, 15% and
      // 20%. An editor with no articles adds whatever the roll.
      const int roll = static_cast<int>(rng() % 100);
      const bool full = static_cast<int>(own.size()) >= o.articles_per_editor;
      if (own.empty() || (roll < 40 && !full)) {
        add(client, cookie, rng, author, n);
        continue;
      }
      // `own` cannot be empty here, because that case has already gone to add(); the remainder by
      // its size depends on it.
      const Owned& a = own[rng() % own.size()];
      if (roll < 65)
        modify(client, cookie, rng, author, a);
      else if (roll < 80)
        list_action(client, cookie, a, "move");
      else
        list_action(client, cookie, a, "del");
    }
  }

  // The comparison takes the whole chain, so anything other than "1" counts as Sports. That is
  // enough here, since the editors post and move articles only between categories 1 and 2.
  static const Category& category_of(const std::string& chain) {
    return chain == "1" ? kCategories[0] : kCategories[1];
  }

  // Bodies of one to three pages, up to a few thousand characters.
  static std::string body(std::mt19937& rng) {
    std::string text;
    const int pages = 1 + static_cast<int>(rng() % 3);
    for (int p = 0; p < pages; ++p) {
      // The page marker goes between pages, so a three-page body holds two of them. Each page has
      // 200 to 1699 copies of one letter.
      if (p > 0) text += "[qx:page]";
      text += "<p>" + std::string(200 + rng() % 1500, static_cast<char>('a' + rng() % 26)) + "</p>";
    }
    return text;
  }

  // The fields that ADD and Modify have in common; modify() adds the three that point to the
  // existing article.
  httplib::Params article(const std::string& result, const Category& c, const std::string& title,
                          const std::string& author, std::mt19937& rng) const {
    return {{"result", result}, {"CategoryID", c.id},   {"CategoryName", c.name},
            {"Title", title},   {"Content", body(rng)}, {"Keyword", "soak"},
            {"Author", author}, {"Source", "soak"},     {"Auditing", "1"}};
  }

  // A redirect is recorded as an error first, and then the session is renewed for the next round;
  // the form is not sent again. If that log-in throws, the exception ends the editor through
  // operator(). The time covers the request alone, not the log-in.
  void post(httplib::Client& client, std::string& cookie, const std::string& kind,
            const httplib::Params& form, const std::string& success) {
    const auto start = Clock::now();
    auto res = client.Post("/admin/news/NewsSave.asp", {{"Cookie", cookie}}, form);
    const double ms = ms_since(start);
    const std::string failure = failure_in(res, success);
    figures.record(kind, ms, failure.empty() ? Outcome::kOk : Outcome::kError, failure);
    // A session that ended (a time-out) sends the editor to the login page.
    if (res && res->status == 302) cookie = log_in(client, o.password);
  }

  void add(httplib::Client& client, std::string& cookie, std::mt19937& rng,
           const std::string& author, long n) {
    const Category& c = kCategories[rng() % 2];
    // `n` counts rounds rather than adds, so the titles of one editor have gaps but do not repeat
    // within a run.
    post(client, cookie, "ADD",
         article("ADD", c, author + " story " + std::to_string(n), author, rng),
         "The article has been added.");
  }

  void modify(httplib::Client& client, std::string& cookie, std::mt19937& rng,
              const std::string& author, const Owned& a) {
    httplib::Params form =
        article("Modify", category_of(a.chain), author + " changed " + a.id, author, rng);
    form.insert({{"NewsID", a.id}, {"FileName", a.file_name}, {"DatePath", a.date_path}});
    // No success text is asked for, so the status and the error marker alone decide.
    post(client, cookie, "Modify", form, "");
  }

  void list_action(httplib::Client& client, std::string& cookie, const Owned& a,
                   const std::string& action) {
    const Category& from = category_of(a.chain);
    httplib::Params form{{"result", "exe"},           {"exe", action},
                         {"CategoryID", from.id},     {"CategoryName", from.name},
                         {"CategoryPath", from.path}, {"DelID", a.id}};
    // A move goes to the other of the two categories, so an article can travel back and forth for
    // the whole run.
    if (action == "move") form.insert({"NewCategory", from.id == "1" ? "2" : "1"});
    post(client, cookie, action, form, "");
  }
};

// ---- one regeneration at a time ---------------------------------------------

void regenerations(const Options& o, const Target& target, SoakFigures& figures,
                   const std::atomic<bool>& running, std::string cookie) {
  httplib::Client client = target.client();
  while (running) {
    const auto start = Clock::now();
    // CategoryID is given three times, which works because Params is a multimap and keeps repeated
    // keys. The loop waits for the answer and then a second more, so this thread never has two
    // regenerations under way. At the end of the run, the join waits for the current one.
    auto res = client.Post("/admin/news/NewsSave.asp", {{"Cookie", cookie}},
                           httplib::Params{{"result", "Ref"},
                                           {"CategoryID", "1"},
                                           {"CategoryID", "2"},
                                           {"CategoryID", "3"},
                                           {"reType", "12345"}});
    // A 200 page without this text counts as an error.
    const std::string failure = failure_in(res, "showpro.style.display = 'none'");
    figures.record("Ref", ms_since(start), failure.empty() ? Outcome::kOk : Outcome::kError,
                   failure);
    if (res && res->status == 302) cookie = log_in(client, o.password);
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
}

// ---- readers -------------------------------------------------------------------

// The addresses of the article pages, refreshed while the editors change them.
class Catalog {
 public:
  // The new list is built without the lock, which is taken for the swap alone, so readers do not
  // wait for the database. The folder of each chain is looked up once per refresh, however many
  // articles share it.
  void refresh(store::Database& db) {
    std::map<std::string, std::string> folders;
    std::vector<std::pair<std::string, std::string>> found;
    for (store::Cursor c = db.query("SELECT NewsID, CategoryID, DatePath, FileName FROM News");
         !c.eof(); c.next()) {
      const std::string chain = c.field(1).text();
      if (!folders.contains(chain))
        folders[chain] = site::category_folder(db, site::split_chain(chain)).url;
      found.emplace_back(c.field(0).text(), "/" + folders[chain] + c.field(2).text() + "/" +
                                                c.field(3).text() + ".htm");
    }
    std::lock_guard lock(mutex_);
    pages_.swap(found);
  }
  // An article's ID and page address; empty when there is none.
  std::pair<std::string, std::string> pick(std::mt19937& rng) const {
    // The pair is returned as a copy, since a reference into pages_ could dangle after the next
    // refresh.
    std::lock_guard lock(mutex_);
    if (pages_.empty()) return {};
    return pages_[rng() % pages_.size()];
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> pages_;
};

struct Reader {
  const Options& o;
  const Target& target;
  const Catalog& catalog;
  SoakFigures& figures;
  const std::atomic<bool>& running;
  int number;

  void operator()() {
    std::mt19937 rng(static_cast<unsigned>(number) * 104729u + 3);
    httplib::Client client = target.client();
    static const char* const kIndexes[] = {"/index.htm", "/news/Index.htm", "/sports/Index.htm",
                                           "/sports/football/Index.htm"};
    while (running) {
      // The shares are 25% index pages, 45% articles, 20% clicks and 10% reviews. Without the
      // scripts, articles take the remaining 75%. An empty catalog sends every request to an
      // index, because there is no ID or address to use.
      const int roll = static_cast<int>(rng() % 100);
      const auto [id, page] = catalog.pick(rng);
      if (roll < 25 || page.empty())
        fetch(client, "index", kIndexes[rng() % 4]);
      else if (roll < 70 || !o.reader_scripts)
        fetch(client, "page", page);
      else if (roll < 90)
        script(client, "click", [&] { return client.Get("/ClickCount.asp?NewsID=" + id); });
      else
        script(client, "review", [&] {
          return client.Post("/add-review.asp",
                             httplib::Params{{"NewsID", id},
                                             {"ReviewName", "reader " + std::to_string(number)},
                                             {"ReviewContent", "A fine read."}});
        });
      // The pause is spread evenly from zero to twice the setting, so 50 gives 0 to 100 ms and
      // about 50 on average. The added 1 keeps the divisor above zero when the setting is 0.
      std::this_thread::sleep_for(std::chrono::milliseconds(rng() % (2 * o.reader_pause_ms + 1)));
    }
  }

  // A page that a delete or move just took away is missing, not an error;
  // one that is there must be whole.
  void fetch(httplib::Client& client, const std::string& kind, const std::string& path) {
    const auto start = Clock::now();
    auto res = client.Get(path);
    const double ms = ms_since(start);
    // The catalog is refreshed only about every two seconds, so a reader may hold an address whose
    // page has since gone.
    if (res && res->status == 404) return figures.record(kind, ms, Outcome::kMissing);
    std::string failure = !res ? "no answer (" + httplib::to_string(res.error()) + ") for " + path
                          : res->status != 200
                              ? "status " + std::to_string(res->status) + " for " + path
                              : "";
    if (failure.empty()) {
      std::string_view body = res->body;
      // Whitespace after the closing tag is allowed, so a final newline does not make a page look
      // torn. The cast is needed because isspace is undefined for negative char values.
      while (!body.empty() && std::isspace(static_cast<unsigned char>(body.back())))
        body.remove_suffix(1);
      if (!body.ends_with("</html>")) failure = "torn page " + path;
    }
    figures.record(kind, ms, failure.empty() ? Outcome::kOk : Outcome::kError, failure);
  }

  template <class Send>
  void script(httplib::Client&, const std::string& kind, Send send) {
    const auto start = Clock::now();
    auto res = send();
    const double ms = ms_since(start);
    // Not installed: not found, or a static file that takes no POST.
    if (res && (res->status == 404 || res->status == 405))
      return figures.record(kind, ms, Outcome::kMissing);
    // Any other answer below 500 counts as success, redirects included; no answer at all is an
    // error.
    const bool ok = res && res->status < 500;
    figures.record(kind, ms, ok ? Outcome::kOk : Outcome::kError,
                   ok    ? ""
                   : res ? "status " + std::to_string(res->status)
                         : "no answer (" + httplib::to_string(res.error()) + ")");
  }
};

// ---- the run ---------------------------------------------------------------------

std::streamoff size_of(const fs::path& file) {
  // A file whose size cannot be read, for example because it does not exist yet, counts as 0, so
  // lines_after() later reads it from the start.
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  return ec ? 0 : static_cast<std::streamoff>(size);
}

// A file that cannot be opened gives an empty list, as getline fails at once.
std::vector<std::string> lines_after(const fs::path& file, std::streamoff offset) {
  std::ifstream in(file);
  in.seekg(offset);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Returns 0 for a clean run and 1 for one with errors, growth, site problems or new event log
// lines. Exceptions go on to main().
int run(Options& o) {
  Target target(o);
  const app::InstancePaths paths(o.dir);
  // The size is taken before the load starts, so that lines already in the log of an existing
  // instance are not held against this run.
  const std::streamoff events_start = size_of(paths.events);
  SoakFigures figures;
  Catalog catalog;
  std::atomic<bool> running{true};
  {
    // This first refresh runs before any thread starts, so that readers have article addresses
    // from their first request. The connection is closed at the end of the block.
    store::Database db = store::Database::open(paths.db);
    catalog.refresh(db);
  }
  std::cout << "soak: " << o.minutes << " min against http://" << target.address() << "/ ("
            << o.dir.string() << "), " << o.editors << " editors, " << o.readers << " readers"
            << (o.reader_scripts ? "" : ", no reader scripts") << std::endl;

  // One log-in after the other: log-ins at once from one address meet the
  // host's brake on guessing.
  std::vector<std::string> cookies;
  // The loop runs once more than there are editors: with 8 editors it makes 9 sessions, and the
  // last is for the regenerations.
  for (int i = 0; i <= o.editors; ++i) {
    httplib::Client client = target.client();
    cookies.push_back(log_in(client, o.password));
  }
  std::vector<std::thread> threads;
  for (int e = 0; e < o.editors; ++e)
    threads.emplace_back(Editor{o, target, figures, running, e, cookies[e]});
  // The lambda reads `cookies` by reference on the new thread, so the vector must not change from
  // here on.
  threads.emplace_back([&] {
    try {
      regenerations(o, target, figures, running, cookies.back());
    } catch (const std::exception& e) {
      figures.record("Ref", 0, Outcome::kError, std::string("regenerations stopped: ") + e.what());
    }
  });
  for (int r = 0; r < o.readers; ++r)
    threads.emplace_back(Reader{o, target, catalog, figures, running, r});

  // Memory and open files: the figure after the warm-up against the one at the end.
  const auto start = Clock::now();
  const auto total = std::chrono::duration<double>(o.minutes * 60);
  // At least 30 seconds, else a fifth of the run: 10 minutes give 120 seconds, 1 minute gives 30
  // rather than 12. A run too short to reach this leaves `warm` empty, and the growth check is
  // then skipped.
  const auto warm_up = std::max(std::chrono::duration<double>(30), total / 5);
  std::optional<ProcessUse> warm, last;
  store::Database db = store::Database::open(paths.db);
  for (int tick = 1; Clock::now() - start < total; ++tick) {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    catalog.refresh(db);
    // Without a process ID both figures stay empty, so there are no progress lines and no growth
    // check.
    if (o.pid) last = use_of(o.pid);
    if (!warm && last && Clock::now() - start >= warm_up) warm = last;
    // Thirty ticks of two seconds make about a minute, so tick 60 prints as 2 min. The time spent
    // on refreshes comes on top, so the printed minutes can lag a little.
    if (tick % 30 == 0 && last)
      std::cout << "  " << tick * 2 / 60 << " min: " << figures.errors() << " errors, RSS "
                << last->resident_mib << " MiB, " << last->open_files << " open files" << std::endl;
  }
  // The flag is cleared before the joins, or the threads would never leave their loops. Each one
  // finishes its request first, so the site check below sees no change from this program halfway
  // through. The elapsed time is taken after the joins, as those last requests are in the figures
  // too.
  running = false;
  for (std::thread& t : threads) t.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

  figures.print(std::cout, seconds);
  bool clean = figures.errors() == 0;
  if (warm && last) {
    // The static host keeps up to its file cache's capacity of page bytes,
    // which a long run fills with pages that come and go; beyond that the
    // heap may grow by a little for its threads' arenas.
    const double cache_mib = static_cast<double>(host::FileCache::kDefaultCapacity >> 20);
    const double rss_bound = warm->resident_mib + cache_mib + 32;
    const int fd_bound = warm->open_files + 32;
    const bool held = last->resident_mib <= rss_bound && last->open_files <= fd_bound;
    std::cout << "server: RSS " << warm->resident_mib << " MiB after the warm-up, "
              << last->resident_mib << " MiB at the end (bound " << rss_bound << "), peak "
              << last->peak_mib << " MiB; open files " << warm->open_files << " -> "
              << last->open_files << " (bound " << fd_bound << ")" << (held ? "" : ": GREW")
              << "\n";
    clean = clean && held;
  }
  const testing::SiteCheck check = testing::check_site(paths);
  std::cout << "check: " << check.articles << " articles, " << check.pages << " pages, "
            << check.problems.size() << " problems\n";
  for (const std::string& p : check.problems) std::cout << "problem: " << p << "\n";
  clean = clean && check.problems.empty();
  // Even a single line added to the event log during the run makes the result not clean.
  const std::vector<std::string> events = lines_after(paths.events, events_start);
  for (const std::string& line : events) std::cout << "event log: " << line << "\n";
  clean = clean && events.empty();
  std::cout << (clean ? "soak: clean" : "soak: NOT clean") << std::endl;
  return clean ? 0 : 1;
}

}  // namespace
}  // namespace orvo::bench

int main(int argc, char** argv) {
  orvo::bench::Options o;
  CLI::App cli("A served instance under mixed load for a while, then checked whole");
  cli.add_option("--minutes", o.minutes, "how long")->capture_default_str();
  cli.add_option("--orvopro", o.orvopro, "the program to serve with")->capture_default_str();
  cli.add_option("--editors", o.editors)->capture_default_str();
  cli.add_option("--readers", o.readers)->capture_default_str();
  cli.add_option("--articles-per-editor", o.articles_per_editor)->capture_default_str();
  cli.add_option("--reader-pause-ms", o.reader_pause_ms)->capture_default_str();
  cli.add_option("--url", o.url, "HOST:PORT of an instance already served");
  cli.add_option("--dir", o.dir, "the instance's folder (needed with --url)");
  cli.add_option("--password", o.password, "admin's password")->capture_default_str();
  cli.add_option("--pid", o.pid, "the server's process, for its memory (with --url)");
  cli.add_option("--keep", o.keep, "make the instance here and leave it");
  bool no_scripts = false;
  cli.add_flag("--no-reader-scripts", no_scripts, "no ClickCount.asp and add-review.asp");
  CLI11_PARSE(cli, argc, argv);
  o.reader_scripts = !no_scripts;
  // A URL is not enough, because the article list, the event log and the final check are read from
  // the instance's folder and not over HTTP.
  if (!o.url.empty() && o.dir.empty()) {
    std::cerr << "soak: --url needs --dir, the instance's folder, for the checks\n";
    return 2;
  }
  try {
    return orvo::bench::run(o);
  } catch (const std::exception& e) {
    // Exit code 2 keeps a run that could not be carried out apart from code 1, a run that finished
    // but was not clean.
    std::cerr << "soak: " << e.what() << "\n";
    return 2;
  }
}
