#include "bench_site.h"

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <ostream>
#include <stdexcept>

#include "app/instance.h"
#include "store/database.h"

namespace orvo::bench {

namespace fs = std::filesystem;

namespace {

// FNV-1a: a stable hash, the same in every build.
uint64_t fnv1a(const std::string& text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

std::string rows_of(store::Database& db, const std::string& sql) {
  std::string out;
  for (store::Cursor c = db.query(sql); !c.eof(); c.next()) {
    for (int i = 0; i < c.columns().size(); ++i) out += c.field(i).text() + "\x1f";
    out += "\x1e";
  }
  return out;
}

// What a fresh demo instance of this engine holds, as a short text.
std::string instance_fingerprint() {
  std::string scratch = (fs::temp_directory_path() / "orvo-bench-XXXXXX").string();
  if (!::mkdtemp(scratch.data())) throw std::runtime_error("cannot make a scratch folder");
  const app::InstancePaths paths(fs::path(scratch) / "site");
  app::create_instance(paths.root, {.admin_password = kAdminPassword, .demo = true});
  std::string text;
  {
    store::Database db = store::Database::open(paths.db);
    text = rows_of(db, "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY name") +
           rows_of(db, "SELECT * FROM Category ORDER BY CategoryID") +
           rows_of(db, "SELECT IndexTemplet FROM IndexManage") +
           rows_of(db, "SELECT WordSize, ReviewTemplet FROM Config");
  }
  fs::remove_all(scratch);
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(fnv1a(text)));
  return hex;
}

struct Slot {
  std::string date, date_folder, file_name;
};

// Article i of n: the oldest first, 48 a day, the last day 2026-11-30.
Slot slot_of(int i, int n) {
  const int days = (n + kArticlesPerDay - 1) / kArticlesPerDay;
  std::tm last{};
  last.tm_year = 2026 - 1900;
  last.tm_mon = 10;
  last.tm_mday = 30;
  const std::time_t t = timegm(&last) - std::time_t{86400} * (days - 1 - i / kArticlesPerDay) +
                        std::time_t{1800} * (i % kArticlesPerDay);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char date[64], folder[48], file[48];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  std::snprintf(folder, sizeof folder, "%04d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday);
  std::snprintf(file, sizeof file, "%02d%02d%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  return {date, folder, file};
}

void insert_articles(store::Database& db, int n) {
  const std::string body =
      "<p>" + std::string(2000, 'x') + "<BR>" + std::string(2000, 'y') + "</p>";
  db.transaction([&] {
    for (int i = 0; i < n; ++i) {
      const Slot s = slot_of(i, n);
      const int in_category = i / 2;
      db.execute(
          "INSERT INTO News (CategoryID, Title, Content, Keyword, InputDate, FileName, DatePath, "
          "PageNo, Click, Auditing, InputUser, Author, TitleNews) "
          "VALUES (?, ?, ?, 'sport', ?, ?, ?, ?, ?, -1, 'admin', 'Bench', 'false')",
          {i % 2 ? "2,3" : "2", "Generated article " + std::to_string(i), body, s.date, s.file_name,
           s.date_folder, 1 + in_category / kPageSize, i * 7 % 1000});
    }
  });
}

void build_site(const fs::path& dir, int articles, std::ostream& log) {
  const auto start = std::chrono::steady_clock::now();
  const app::InstancePaths paths(dir);
  app::create_instance(paths.root, {.admin_password = kAdminPassword, .demo = true});
  {
    store::Database db = store::Database::open(paths.db);
    insert_articles(db, articles);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  log << "  built the site of " << articles << " articles in " << seconds << " s\n";
}

}  // namespace

fs::path cached_site(const fs::path& cache, int articles, std::ostream& log) {
  const fs::path dir = cache / (std::to_string(articles) + "-g" +
                                std::to_string(kGeneratorVersion) + "-" + instance_fingerprint());
  if (fs::exists(dir)) return dir;
  log << "  no cached site " << dir.filename().string() << "; building it\n";
  // Built aside and renamed, so an interrupted build leaves no half site.
  const fs::path partial = dir.string() + ".partial";
  fs::remove_all(partial);
  fs::create_directories(cache);
  build_site(partial, articles, log);
  fs::rename(partial, dir);
  return dir;
}

void copy_site(const fs::path& cached, const fs::path& work) {
  fs::remove_all(work);
  fs::create_directories(work.parent_path());
  fs::copy(cached, work, fs::copy_options::recursive);
  const app::InstancePaths paths(work);
  store::Database db = store::Database::open(paths.db);
  db.execute("UPDATE IndexManage SET IndexPath = ?", {(paths.site_root / "index.htm").string()});
}

}  // namespace orvo::bench
