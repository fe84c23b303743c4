// Latency of the interactive actions on a grown site: ADD with a three-page
// body, "upcategory" after it, Modify of an older article and "exe=del" of the
// ten newest articles, each a whole request of the component on the
// in-memory host, with a sitemap writer as `serve` gives its requests (its
// writes run beside the requests, untimed). Prints p50 and p99 in
// milliseconds per action.
//
//   ops_bench ARTICLES [ROUNDS] [--cache DIR] [--only add|upcategory|modify|del]
//             [--keep DIR] [--keyword WORD]
//
// The site is the demo site with ARTICLES generated articles (4,000-character
// bodies, two categories, 10 per list page) and is kept in DIR (default
// /tmp/orvo-ops-cache) between runs; each run works on a copy. A cached site
// made under another schema is made again. `--only` repeats one action, for
// a profiler. `--keep` ends with a regeneration of every page of the two
// categories and keeps the site in DIR: the clock is fixed, so two builds
// that write the same pages leave the same files. `--keyword` is the keyword
// of the added articles ("sport", which every article has, by default); their
// related-article lists look for it in the titles and keywords of the site.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/instance.h"
#include "app/serve.h"
#include "host/local_server.h"
#include "host/memory_host.h"
#include "host/request_fields.h"
#include "pages/sitemap_writer.h"
#include "store/database.h"
#include "store/schema.h"
#include "store/search_index.h"

namespace {

namespace fs = std::filesystem;
using namespace orvo;

constexpr int kPageSize = 10;  // the demo categories' PageSize

std::string two(int n) {
  return (n < 10 ? "0" : "") + std::to_string(n);
}

// Article i is dated 10 minutes after article i - 1, from the start of 2020.
LocalTime moment(long minutes) {
  std::tm tm{};
  tm.tm_year = 120;
  tm.tm_mday = 1;
  tm.tm_min = static_cast<int>(minutes);
  tm.tm_isdst = -1;
  std::mktime(&tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::string body(int pages) {
  std::string out = "<p>";
  for (int p = 0; p < pages; ++p)
    out += std::string(p + 1 < pages ? 3000 : 1000, static_cast<char>('x' + p % 3)) +
           (p + 1 < pages ? "<BR>" : "");
  return out + "</p>";
}

std::string schema_text(store::Database& db) {
  std::string out;
  for (store::Cursor c =
           db.query("SELECT coalesce(sql, '') FROM sqlite_master ORDER BY type, name");
       !c.eof(); c.next())
    out += c.field(0).text() + "\n";
  return out;
}

std::string current_schema(const fs::path& scratch) {
  store::Database db = store::Database::open(scratch, store::Database::Mode::kCreate);
  store::create_schema(db);
  return schema_text(db);
}

void generate(const fs::path& dir, int articles) {
  app::create_instance(dir, {.admin_password = "bench password", .demo = true});
  store::Database db = store::Database::open(app::InstancePaths(dir).db);
  db.transaction([&] {
    db.execute("DELETE FROM News");
    const std::string content =
        "<p>" + std::string(2000, 'x') + "<BR>" + std::string(2000, 'y') + "</p>";
    int in_chain[2] = {0, 0};
    for (int i = 0; i < articles; ++i) {
      const LocalTime t = moment(10L * i);
      const int c = i % 2;
      const int page = in_chain[c]++ / kPageSize + 1;
      db.execute(
          "INSERT INTO News (CategoryID, Title, Content, Keyword, InputDate, FileName, DatePath, "
          "PageNo, Click, Auditing, NewsRate, Author, InputUser, TitleNews) "
          "VALUES (?, ?, ?, 'sport', ?, ?, ?, ?, ?, -1, '123', 'Bench', 'admin', 'false')",
          {c ? "2" : "2,3", "Generated article " + std::to_string(i), content, general_date(t),
           two(t.hour) + two(t.minute) + two(t.second),
           std::to_string(t.year) + two(t.month) + two(t.day), page, i * 7 % 1000});
    }
  });
  // Indexed as the server's own writes are, before anything is timed.
  store::sync_search_index(db);
}

// The cached site of `articles` articles under the current schema.
fs::path cached_site(const fs::path& cache, int articles) {
  const fs::path dir = cache / ("site-" + std::to_string(articles));
  fs::create_directories(cache);
  const std::string schema = current_schema(cache / "schema.db");
  fs::remove(cache / "schema.db");
  if (fs::exists(dir / "ready")) {
    store::Database db = store::Database::open(app::InstancePaths(dir).db);
    // A site made when the site index was named by its full path would have
    // the copies write it into the cached site.
    const bool index_relative =
        !fs::path(db.query("SELECT IndexPath FROM IndexManage LIMIT 1").field(0).text())
             .is_absolute();
    if (schema_text(db) == schema && index_relative) return dir;
  }
  fs::remove_all(dir);
  std::fprintf(stderr, "making a site of %d articles in %s\n", articles, dir.c_str());
  generate(dir, articles);
  std::FILE* f = std::fopen((dir / "ready").c_str(), "w");
  if (f) std::fclose(f);
  return dir;
}

class Bench {
 public:
  Bench(const fs::path& dir, std::string keyword)
      : keyword_(std::move(keyword)),
        paths_(dir),
        db_(store::Database::open(paths_.db)),
        credential_(db_.query("SELECT UserPassword FROM UserManage WHERE UserName = 'admin'")
                        .field(0)
                        .text()),
        server_(paths_.page_folder, paths_.site_root),
        session_({{"UserName", "admin"}, {"UserPassword", credential_}}),
        sitemap_({.database = paths_.db, .site_root = paths_.site_root}) {}

  // Milliseconds of one request with these form fields.
  double run(const host::FieldList& form) {
    minutes_ += 1;
    clock_.set(moment(minutes_));
    host::FieldRequest request(
        {}, form, {{"SERVER_NAME", "bench.example"}, {"PATH_INFO", "/admin/news/NewsSave.asp"}});
    host::MemoryResponse response;
    store::MemoryEventLog log;
    const auto start = std::chrono::steady_clock::now();
    app::run_component({.server = &server_,
                        .session = &session_,
                        .request = &request,
                        .response = &response,
                        .event_log = &log,
                        .clock = &clock_,
                        .sitemap = &sitemap_});
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!log.entries().empty() && errors_++ < 3)
      std::fprintf(stderr, "error logged: %s\n", log.entries().front().c_str());
    return ms;
  }

  double add() {
    ++added_;
    return run({{"result", "ADD"},
                {"CategoryID", "2,3"},
                {"CategoryName", "Football"},
                {"Title", "Bench article " + std::to_string(added_)},
                {"Content", body(3)},
                {"Keyword", keyword_},
                {"Author", "Bench"},
                {"Auditing", "1"},
                {"Date", ""}});
  }

  double upcategory() { return run({{"result", "upcategory"}, {"CategoryID", "2,3"}}); }

  // An older article of the category, a different one each time.
  double modify() {
    ++modified_;
    store::Cursor row = db_.query(
        "SELECT NewsID, FileName, DatePath, Title, Content FROM News WHERE CategoryID = '2,3' "
        "ORDER BY NewsID LIMIT 1 OFFSET ?",
        {static_cast<std::int64_t>(modified_ * 37 % 200)});
    return run({{"result", "Modify"},
                {"NewsID", row.field("NewsID").text()},
                {"CategoryID", "2,3"},
                {"CategoryName", "Football"},
                {"FileName", row.field("FileName").text()},
                {"DatePath", row.field("DatePath").text()},
                {"Title", row.field("Title").text()},
                {"Content", row.field("Content").text()},
                {"Keyword", "sport"},
                {"Author", "Bench"},
                {"Auditing", "1"},
                {"Date", ""}});
  }

  // The ten newest articles of the category.
  double del() {
    host::FieldList form = {{"result", "exe"}, {"exe", "del"}, {"CategoryID", "2,3"}};
    for (store::Cursor c = db_.query(
             "SELECT NewsID FROM News WHERE CategoryID = '2,3' ORDER BY NewsID DESC LIMIT 10");
         !c.eof(); c.next())
      form.emplace_back("DelID", c.field(0).text());
    return run(form);
  }

 private:
  std::string keyword_;
  app::InstancePaths paths_;
  store::Database db_;
  std::string credential_;
  host::LocalServer server_;
  host::MemorySession session_;
  // As `serve` has it: the requests mark the sitemap, which is written beside them.
  pages::SitemapWriter sitemap_;
  FixedClock clock_{moment(0)};
  long minutes_ = 60L * 24 * 365 * 5;  // requests come years after the generated articles
  int added_ = 0, modified_ = 0, errors_ = 0;
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t rank = static_cast<size_t>(std::max(1.0, std::ceil(p * v.size())));
  return v[std::min(rank, v.size()) - 1];
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  fs::path cache = "/tmp/orvo-ops-cache";
  std::string only;
  fs::path keep;
  std::string keyword = "sport";
  std::vector<std::string> numbers;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--cache" && i + 1 < args.size())
      cache = args[++i];
    else if (args[i] == "--only" && i + 1 < args.size())
      only = args[++i];
    else if (args[i] == "--keep" && i + 1 < args.size())
      keep = args[++i];
    else if (args[i] == "--keyword" && i + 1 < args.size())
      keyword = args[++i];
    else
      numbers.push_back(args[i]);
  }
  const int articles = numbers.size() > 0 ? std::atoi(numbers[0].c_str()) : 1000;
  const int rounds = numbers.size() > 1 ? std::atoi(numbers[1].c_str()) : 40;

  const fs::path source = cached_site(cache, articles);
  std::string work = (fs::temp_directory_path() / "orvo-ops-XXXXXX").string();
  if (!::mkdtemp(work.data())) return 1;
  fs::copy(source, work, fs::copy_options::recursive);
  // The copy's dirty pages would otherwise land on the first checkpoint's sync.
  ::sync();

  std::map<std::string, std::vector<double>> times;
  {
    Bench bench(work, keyword);
    const auto want = [&](const char* name) { return only.empty() || only == name; };
    for (int warm = 0; warm < 3; ++warm) bench.add(), bench.upcategory(), bench.modify();
    for (int r = 0; r < rounds; ++r) {
      if (want("add")) times["add"].push_back(bench.add());
      if (want("upcategory")) times["upcategory"].push_back(bench.upcategory());
      if (want("modify")) times["modify"].push_back(bench.modify());
      if (want("del") && r % 2 == 0) times["del10"].push_back(bench.del());
    }
  }
  if (std::getenv("OPS_BENCH_SAMPLES"))
    for (const auto& [name, v] : times) {
      std::printf("%s:", name.c_str());
      for (double x : v) std::printf(" %.1f", x);
      std::printf("\n");
    }
  std::printf("%d articles:", articles);
  for (const auto& [name, v] : times)
    std::printf("  %s p50 %.1f p99 %.1f ms", name.c_str(), percentile(v, 0.5), percentile(v, 0.99));
  std::printf("\n");
  if (!keep.empty()) {
    Bench(work, keyword)
        .run({{"result", "Ref"}, {"CategoryID", "2"}, {"CategoryID", "3"}, {"reType", "12345"}});
    fs::remove_all(keep);
    fs::rename(work, keep);
  }
  fs::remove_all(work);
  return 0;
}
