#include "store/page_deps.h"

#include <map>

#include "store/keyed_lock.h"
#include "store/schema.h"

namespace orvo::store::page_deps {

namespace {

// `Position` keeps a page's rows in the order its writer met them.
constexpr const char* kTable = R"sql(
CREATE TABLE IF NOT EXISTS PageDeps (
  PageKey  TEXT NOT NULL,
  Position INTEGER NOT NULL,
  Kind     TEXT NOT NULL,
  Subject  TEXT NOT NULL,
  Shown    TEXT NOT NULL,
  PRIMARY KEY (PageKey, Position)
);
CREATE INDEX IF NOT EXISTS PageDeps_Subject ON PageDeps (Kind, Subject, Shown);
)sql";

std::string marks(size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += i ? ", ?" : "?";
  return out;
}

}  // namespace

void create_table(Database& db) {
  // Made only when missing: a CREATE INDEX, even of one that is there, waits
  // for the table's writers, and a server starting during a run would then
  // deadlock with them (PostgreSQL).
  if (!has_column(db, "PageDeps", "PageKey")) db.execute_script(kTable);
}

void replace(Database& db, const std::string& page_key, const std::vector<Dep>& deps) {
  replace_all(db, {{page_key, deps}});
}

void replace_all(Database& db, const std::vector<PageRecord>& records) {
  // Rows per statement: well under either engine's limit of parameters.
  constexpr size_t kRows = 150;
  // The last record of each page, in a fixed order so that two writers lock alike.
  std::map<std::string, const std::vector<Dep>*> last;
  for (const PageRecord& r : records) last[r.page_key] = &r.deps;
  const auto swap = [&] {
    std::vector<std::string> keys;
    for (const auto& [key, deps] : last) {
      // Two writers of one page would both find nothing to delete and then
      // both insert: the page's lock makes the swaps one after the other.
      lock_key(db, "page-deps", key);
      keys.push_back(key);
    }
    for (size_t start = 0; start < keys.size(); start += kRows) {
      const size_t end = std::min(keys.size(), start + kRows);
      Params params(keys.begin() + static_cast<long>(start), keys.begin() + static_cast<long>(end));
      db.execute("DELETE FROM PageDeps WHERE PageKey IN (" + marks(end - start) + ")", params);
    }
    std::string sql;
    Params params;
    size_t rows = 0;
    const auto flush = [&] {
      if (rows == 0) return;
      db.execute("INSERT INTO PageDeps (PageKey, Position, Kind, Subject, Shown) VALUES " + sql,
                 params);
      sql.clear(), params.clear(), rows = 0;
    };
    for (const auto& [key, deps] : last)
      for (size_t i = 0; i < deps->size(); ++i) {
        sql += rows == 0 ? "(?, ?, ?, ?, ?)" : ", (?, ?, ?, ?, ?)";
        params.emplace_back(key);
        params.emplace_back(static_cast<std::int64_t>(i));
        params.emplace_back((*deps)[i].kind);
        params.emplace_back((*deps)[i].subject);
        params.emplace_back((*deps)[i].shown);
        if (++rows == kRows) flush();
      }
    flush();
  };
  // Transactions do not nest: inside the caller's, its commit is the swap's.
  if (db.in_transaction())
    swap();
  else
    db.transaction(swap);
}

std::vector<Dep> of_page(Database& db, const std::string& page_key) {
  std::vector<Dep> deps;
  Cursor row = db.query(
      "SELECT Kind, Subject, Shown FROM PageDeps WHERE PageKey = ? ORDER BY Position", {page_key});
  for (; !row.eof(); row.next())
    deps.push_back({row.field(0).text(), row.field(1).text(), row.field(2).text()});
  return deps;
}

namespace {

std::vector<std::string> keys_of(Cursor row) {
  std::vector<std::string> keys;
  for (; !row.eof(); row.next()) keys.push_back(row.field(0).text());
  return keys;
}

}  // namespace

std::vector<Dep> lists_of(Database& db, const std::vector<std::string>& kinds) {
  std::vector<Dep> lists;
  if (kinds.empty()) return lists;
  Params params(kinds.begin(), kinds.end());
  Cursor row = db.query("SELECT DISTINCT Kind, Subject, Shown FROM PageDeps WHERE Kind IN (" +
                            marks(kinds.size()) + ")",
                        params);
  for (; !row.eof(); row.next())
    lists.push_back({row.field(0).text(), row.field(1).text(), row.field(2).text()});
  return lists;
}

std::vector<std::string> pages_about(Database& db, const std::vector<std::string>& kinds,
                                     const std::string& subject) {
  Params params(kinds.begin(), kinds.end());
  params.emplace_back(subject);
  return keys_of(db.query("SELECT DISTINCT PageKey FROM PageDeps WHERE Kind IN (" +
                              marks(kinds.size()) + ") AND Subject = ?",
                          params));
}

std::vector<std::string> all_pages(Database& db) {
  return keys_of(db.query("SELECT DISTINCT PageKey FROM PageDeps"));
}

std::vector<std::string> pages_with(Database& db, const Dep& dep) {
  return keys_of(
      db.query("SELECT DISTINCT PageKey FROM PageDeps WHERE Kind = ? AND Subject = ? AND Shown = ?",
               {dep.kind, dep.subject, dep.shown}));
}

}  // namespace orvo::store::page_deps
