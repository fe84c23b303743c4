#include "store/page_deps.h"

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
CREATE INDEX IF NOT EXISTS PageDeps_Subject ON PageDeps (Kind, Subject);
)sql";

}  // namespace

void create_table(Database& db) {
  db.execute_script(kTable);
}

void replace(Database& db, const std::string& page_key, const std::vector<Dep>& deps) {
  const auto swap = [&] {
    db.execute("DELETE FROM PageDeps WHERE PageKey = ?", {page_key});
    if (deps.empty()) return;
    std::string sql = "INSERT INTO PageDeps (PageKey, Position, Kind, Subject, Shown) VALUES ";
    Params params;
    for (size_t i = 0; i < deps.size(); ++i) {
      sql += i == 0 ? "(?, ?, ?, ?, ?)" : ", (?, ?, ?, ?, ?)";
      params.emplace_back(page_key);
      params.emplace_back(static_cast<std::int64_t>(i));
      params.emplace_back(deps[i].kind);
      params.emplace_back(deps[i].subject);
      params.emplace_back(deps[i].shown);
    }
    db.execute(sql, params);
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

}  // namespace orvo::store::page_deps
