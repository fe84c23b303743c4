/*
 * Builds demo sites of a given number of articles, keeps them under a cache folder and hands out
 * copies to work on. A site is looked up by its folder name, and the name of its PostgreSQL
 * database is derived from that folder's path. cached_site, copy_site and remove_site share no
 * state but these names, so a folder has to be spelled the same way in each call. The order is
 * cached_site, then copy_site on the folder it returned, then remove_site on the copy.
 */
#include "bench_site.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <ostream>
#include <stdexcept>

#include "app/instance.h"
#include "store/database.h"
#include "store/search_index.h"

namespace orvo::bench {

namespace fs = std::filesystem;

namespace {

// FNV-1a: a stable hash, the same in every build.
uint64_t fnv1a(const std::string& text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

// Ends each field with \x1f and each row with \x1e, so the rows ("a", "bc") and ("ab", "c") hash
// differently. No rows give "".
std::string rows_of(store::Database& db, const std::string& sql) {
  std::string out;
  for (store::Cursor c = db.query(sql); !c.eof(); c.next()) {
    for (int i = 0; i < c.columns().size(); ++i) out += c.field(i).text() + "\x1f";
    out += "\x1e";
  }
  return out;
}

// The address of database `name` on the server that `server` reaches.
std::string on_server(const std::string& server, const std::string& name) {
  const size_t host = server.find("://") + 3;
  const size_t query = server.find('?', host);
  const size_t host_end = std::min(server.find('/', host), query);
  return server.substr(0, host_end) + "/" + name +
         (query == std::string::npos ? "" : server.substr(query));
}

// A new empty database `name` on the server (a copy of `from` when given).
std::string fresh_database(const std::string& server, const std::string& name,
                           const std::string& from = "") {
  // Connected to the database that `server` names, as PostgreSQL cannot drop the one a session is
  // in. Both names go into the SQL unquoted, so they must be plain words.
  store::Database admin = store::Database::open(server);
  // Separate statements: neither may run inside a transaction.
  admin.execute_script("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
  // PostgreSQL refuses to copy a template that other sessions are connected to: nothing may hold
  // `from` open here.
  admin.execute_script("CREATE DATABASE " + name + (from.empty() ? "" : " TEMPLATE " + from));
  return on_server(server, name);
}

// Compares exactly, while the unquoted name in CREATE DATABASE is folded to lower case. The names
// cached_site passes have no capitals, so both agree.
bool database_exists(const std::string& server, const std::string& name) {
  return !store::Database::open(server)
              .query("SELECT 1 FROM pg_database WHERE datname = ?", {name})
              .eof();
}

void drop_database(const std::string& server, const std::string& name) {
  store::Database::open(server).execute_script("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
}

std::string schema_text(store::Database& db) {
  return db.dialect().kind() == store::EngineKind::kSqlite
             ? rows_of(db, "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY name")
             : rows_of(db,
                       "SELECT table_name, column_name, data_type, column_default FROM "
                       "information_schema.columns WHERE table_schema = current_schema() ORDER "
                       "BY 1, 2") +
                   rows_of(db,
                           "SELECT indexdef FROM pg_indexes WHERE schemaname = current_schema() "
                           "ORDER BY indexname");
}

// The database name of a cached site or work copy on PostgreSQL. The
// cache folder is in it too: benches with caches of their own may share a
// server, and each drops and makes its databases by these names.
std::string database_name(const fs::path& dir) {
  // Eight hex digits and the final NUL; the 32-bit mask keeps the number from growing longer.
  char folder[9];
  std::snprintf(folder, sizeof folder, "%08llx",
                static_cast<unsigned long long>(fnv1a(dir.parent_path().string()) & 0xffffffffu));
  std::string name = "orvo_bench_" + dir.filename().string() + "_" + folder;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// Replaces the conn.asp that came with the copied folder, which still names the cached site's
// database.
void point_at(const fs::path& instance, const std::string& address) {
  std::ofstream(app::InstancePaths(instance).admin / "conn.asp", std::ios::binary)
      << "<%\r\nDim QXData\r\nQXData=\"" << address << "\"\r\n%>\r\n";
}

// What a fresh demo instance of this engine holds, as a short text.
std::string instance_fingerprint(const std::string& server) {
  // mkdtemp writes the real name over the X's in this string, so the paths below are made after
  // it.
  std::string scratch = (fs::temp_directory_path() / "orvo-bench-XXXXXX").string();
  if (!::mkdtemp(scratch.data())) throw std::runtime_error("cannot make a scratch folder");
  const app::InstancePaths paths(fs::path(scratch) / "site");
  // Of this process alone: two benches at once would drop each other's.
  const std::string scratch_database = "orvo_bench_fingerprint_" + std::to_string(::getpid());
  const std::string database = server.empty() ? "" : fresh_database(server, scratch_database);
  app::create_instance(paths.root,
                       {.admin_password = kAdminPassword, .demo = true, .database = database});
  std::string text;
  {
    store::Database db = store::Database::open(app::InstancePaths(paths.root).db);
    // A difference in this text gives another hash, hence another folder name and a new site.
    text = schema_text(db) + rows_of(db, "SELECT * FROM Category ORDER BY CategoryID") +
           rows_of(db, "SELECT IndexPath, IndexTemplet FROM IndexManage") +
           rows_of(db, "SELECT WordSize, ReviewTemplet FROM Config");
  }
  fs::remove_all(scratch);
  if (!server.empty()) drop_database(server, scratch_database);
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
  // With n = 100 there are 3 days: article 0 falls on 28 November at 00:00:00, article 99 (day 2,
  // slot 3) on the 30th at 01:30:00. Slot 47 is 23:30, so a day never spills over, and in UTC no
  // clock change makes two articles share a file name.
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
      // Articles alternate between the categories, so i / 2 is the place within its own: article
      // 41 is number 20 of "2,3" and lands on page 3.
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

void build_site(const fs::path& dir, int articles, std::ostream& log, const std::string& database) {
  const auto start = std::chrono::steady_clock::now();
  app::create_instance(dir, {.admin_password = kAdminPassword, .demo = true, .database = database});
  {
    // The block ends this connection before the folder is renamed and its database serves as a
    // template.
    store::Database db = store::Database::open(app::InstancePaths(dir).db);
    insert_articles(db, articles);
    store::sync_search_index(db);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  log << "  built the site of " << articles << " articles in " << seconds << " s\n";
}

}  // namespace

fs::path cached_site(const fs::path& cache, int articles, std::ostream& log,
                     const std::string& server) {
  const fs::path dir =
      cache / (std::to_string(articles) + "-g" + std::to_string(kGeneratorVersion) +
               (server.empty() ? "" : "-pg") + "-" + instance_fingerprint(server));
  const std::string name = database_name(dir);
  // Folder and database count only together; when either is gone, both are made again.
  if (fs::exists(dir) && (server.empty() || database_exists(server, name))) return dir;
  log << "  no cached site " << dir.filename().string() << "; building it\n";
  // Built aside and renamed, so an interrupted build leaves no half site.
  const fs::path partial = dir.string() + ".partial";
  fs::remove_all(dir);
  fs::remove_all(partial);
  fs::create_directories(cache);
  // The database gets its final name at once. An interrupted build leaves it without a folder, so
  // the next call still builds, and fresh_database drops the leftover.
  build_site(partial, articles, log, server.empty() ? "" : fresh_database(server, name));
  fs::rename(partial, dir);
  return dir;
}

void copy_site(const fs::path& cached, const fs::path& work, const std::string& server) {
  fs::remove_all(work);
  fs::create_directories(work.parent_path());
  fs::copy(cached, work, fs::copy_options::recursive);
  if (!server.empty())
    point_at(work, fresh_database(server, database_name(work), database_name(cached)));
}

// Finds the database by the path of `work`, so it takes the same path copy_site was given.
// Removing a copy twice does no harm.
void remove_site(const fs::path& work, const std::string& server) {
  fs::remove_all(work);
  if (!server.empty()) drop_database(server, database_name(work));
}

}  // namespace orvo::bench
