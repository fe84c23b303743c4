// Throughput of publishing: a regeneration run over the demo site grown to
// a few thousand articles, through the component on the in-memory host.
// Prints articles per second; run it on an otherwise quiet machine.
//
//   regen_bench [ARTICLES] [--jobs N] [--types DIGITS] [--keep DIR] [--database ADDRESS]
// --jobs: threads that write the pages (default one per core);
// --database: a postgresql:// address of an empty database to grow the site in;
// --types: the run's page kinds (default 12345: all; 15 article and review pages);
// --keep: make the site in DIR and leave it there; a site made there before
// is regenerated as it is (ARTICLES then counts for nothing).
// Also prints the process's peak memory; under callgrind with
// --instr-atstart=no only the run itself is counted (bench/check_baseline).
#include <sys/resource.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "app/instance.h"
#include "app/serve.h"
#include "host/local_server.h"
#include "host/memory_host.h"
#include "host/request_fields.h"
#include "store/database.h"
#include "store/search_index.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  using namespace orvo;
  int articles = 3000;
  host::DeploymentSettings settings;
  std::string folder;
  std::string types = "12345";
  std::string database;  // an empty PostgreSQL database; a SQLite file when absent
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--jobs" && i + 1 < argc)
      settings.jobs = std::atoi(argv[++i]);
    else if (arg == "--types" && i + 1 < argc)
      types = argv[++i];
    else if (arg == "--database" && i + 1 < argc)
      database = argv[++i];
    else if (arg == "--keep" && i + 1 < argc)
      folder = argv[++i];
    else
      articles = std::atoi(argv[i]);
  }
  const bool keep = !folder.empty();
  const bool made = keep && fs::exists(fs::path(folder) / "site");
  if (keep) {
    fs::create_directories(folder);
  } else {
    folder = (fs::temp_directory_path() / "orvo-regen-XXXXXX").string();
    if (!::mkdtemp(folder.data())) return 1;
  }
  if (!made)
    app::create_instance(fs::path(folder) / "site",
                         {.admin_password = "bench password", .demo = true, .database = database});
  const app::InstancePaths paths(fs::path(folder) / "site");

  store::Database db = store::Database::open(paths.db);
  db.transaction([&] {
    for (int i = 0; !made && i < articles; ++i) {
      char date[32], file[16];
      // Dates and file names repeat after 25,200 articles; each such round goes a year back,
      // so that no two articles of a category share a date folder and file name.
      std::snprintf(date, sizeof date, "%04d-%02d-%02d %02d:%02d:%02d", 2026 - i / 25200,
                    1 + i % 12, 1 + i % 28, i % 24, i % 60, (i / 60) % 60);
      std::snprintf(file, sizeof file, "%02d%02d%02d", i % 24, i % 60, (i / 60) % 60);
      db.execute(
          "INSERT INTO News (CategoryID, Title, Content, Keyword, InputDate, FileName, DatePath, "
          "Auditing, Author) "
          "VALUES (?, ?, ?, 'sport', ?, ?, ?, -1, 'Bench')",
          {i % 2 ? "2" : "2,3", "Generated article " + std::to_string(i),
           "<p>" + std::string(2000, 'x') + "<BR>" + std::string(2000, 'y') + "</p>", date, file,
           std::string(date, 4) + std::string(date + 5, 2) + std::string(date + 8, 2)});
    }
  });
  // Indexed as the server's own writes are, before the run.
  store::sync_search_index(db);
  const std::string credential = db.query("SELECT UserPassword FROM UserManage").field(0).text();

  host::FieldRequest request(
      {{"result", "Ref"}, {"CategoryID", "2"}, {"CategoryID", "3"}, {"reType", types}}, {},
      {{"SERVER_NAME", "bench.example"}, {"PATH_INFO", "/admin/news/NewsSave.asp"}});
  host::LocalServer server(paths.page_folder, paths.site_root);
  host::MemoryResponse response;
  host::MemorySession session({{"UserName", "admin"}, {"UserPassword", credential}});
  store::MemoryEventLog log;
  SystemClock clock;

  const auto cpu = [] {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
  };
  const double cpu_start = cpu();
  const auto start = std::chrono::steady_clock::now();
  // Under callgrind started with --instr-atstart=no, only the run is counted.
  CALLGRIND_START_INSTRUMENTATION;
  app::run_component({&server, &session, &request, &response, &log, &clock, &settings});
  CALLGRIND_STOP_INSTRUMENTATION;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu_seconds = cpu() - cpu_start;
  rusage self{};
  ::getrusage(RUSAGE_SELF, &self);
  const long total =
      db.query("SELECT count(*) FROM News WHERE CategoryID IN ('2', '2,3')").field(0).integer();
  std::printf(
      "regeneration  %8.0f articles/s  (%ld articles with their pages, reviews and index pages in "
      "%.2f s, %.2f s of CPU, %d threads, %zu bytes of progress, %zu errors logged)\n",
      total / seconds, total, seconds, cpu_seconds,
      settings.jobs > 0 ? settings.jobs : static_cast<int>(std::thread::hardware_concurrency()),
      response.body().size(), log.entries().size());
  // The whole process's peak, the site's making included: bench/check_baseline reads it.
  std::printf("peak memory   %8ld kB\n", self.ru_maxrss);
  if (!keep) fs::remove_all(folder);
  return 0;
}
