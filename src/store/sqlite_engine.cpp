#include "store/sqlite_engine.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>
#include <unordered_map>

#include "store/db_error.h"
#include "store/like_pattern.h"

namespace orvo::store {

namespace {

constexpr int kBusyTimeoutMs = 10000;

// Asked while another connection writes: a short wait and again, up to the
// time-out. SQLite's own timed wait sleeps up to 100 ms a try, which leaves
// a form waiting long after a burst of the publisher's short writes ended.
int wait_for_writer(void*, int tries) {
  constexpr int kPauseUs = 500;
  if (tries * kPauseUs / 1000 >= kBusyTimeoutMs) return 0;
  std::this_thread::sleep_for(std::chrono::microseconds(kPauseUs));
  return 1;
}
constexpr Dialect kDialect(EngineKind::kSqlite);

DbError error_of(sqlite3* db, int code, std::source_location where) {
  const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  return DbError(
      code, message ? message : sqlite3_errstr(code), where,
      code == SQLITE_CONSTRAINT_UNIQUE ? DbError::Kind::kUniqueConflict : DbError::Kind::kOther);
}

void bind(sqlite3* db, sqlite3_stmt* stmt, int slot, const Value& v, std::source_location where) {
  int rc;
  if (v.is_null()) {
    rc = sqlite3_bind_null(stmt, slot);
  } else if (v.is_integer()) {
    rc = sqlite3_bind_int64(stmt, slot, v.integer());
  } else if (v.is_real()) {
    rc = sqlite3_bind_double(stmt, slot, v.real());
  } else {
    const std::string s = v.text();
    rc = sqlite3_bind_text(stmt, slot, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  }
  if (rc != SQLITE_OK) throw error_of(db, rc, where);
}

// The idle prepared statements of one connection, by their SQL text. A
// statement in use is not here, so a query that runs while another of the
// same text is still open gets a statement of its own.
class StatementCache {
 public:
  // Enough for every fixed statement of a request; texts built per call (a
  // list query with its keywords) push out older ones instead of growing it.
  static constexpr size_t kMost = 128;

  StatementCache() = default;
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;
  ~StatementCache() {
    for (auto& [sql, stmt] : idle_) sqlite3_finalize(stmt);
  }

  // An idle statement of this text, or null.
  sqlite3_stmt* take(std::string_view sql) {
    const auto found = idle_.find(sql);
    if (found == idle_.end()) return nullptr;
    sqlite3_stmt* stmt = found->second;
    idle_.erase(found);
    return stmt;
  }

  void give_back(sqlite3_stmt* stmt) {
    // A reset ends the statement's read of the database, so an idle statement holds no lock.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    const std::string_view sql = sqlite3_sql(stmt);
    if (idle_.contains(sql)) {
      sqlite3_finalize(stmt);
      return;
    }
    if (idle_.size() >= kMost) {
      sqlite3_finalize(idle_.begin()->second);
      idle_.erase(idle_.begin());
    }
    idle_.emplace(std::string(sql), stmt);
  }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, sqlite3_stmt*, Hash, std::equal_to<>> idle_;
};

// Hands a finished statement back to its connection's cache, or finalises it
// when it was not cached or the connection is gone.
struct StatementReturn {
  std::weak_ptr<StatementCache> cache;
  void operator()(sqlite3_stmt* s) const {
    if (const std::shared_ptr<StatementCache> owner = cache.lock())
      owner->give_back(s);
    else
      sqlite3_finalize(s);
  }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementReturn>;

// The connection is shared with the rows of its queries, so that rows may
// outlive the `Database` that made them.
struct ConnectionDeleter {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using ConnectionPtr = std::shared_ptr<sqlite3>;

class SqliteRows : public Rows {
 public:
  SqliteRows(StatementPtr stmt, ConnectionPtr db) : db_(std::move(db)), stmt_(std::move(stmt)) {}

  bool step(std::source_location where) override {
    const int rc = sqlite3_step(stmt_.get());
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw error_of(db_.get(), rc, where);
  }

  // Read after the first step: a reused statement compiles again there when
  // its tables changed, and "*" may then name other columns.
  std::vector<std::string> names() const override {
    std::vector<std::string> names;
    for (int i = 0, n = sqlite3_column_count(stmt_.get()); i < n; ++i)
      names.emplace_back(sqlite3_column_name(stmt_.get(), i));
    return names;
  }

  Value value(int i) const override {
    sqlite3_stmt* stmt = stmt_.get();
    switch (sqlite3_column_type(stmt, i)) {
      case SQLITE_NULL:
        return Value();
      case SQLITE_INTEGER:
        return Value(static_cast<std::int64_t>(sqlite3_column_int64(stmt, i)));
      case SQLITE_FLOAT:
        return Value(sqlite3_column_double(stmt, i));
      default: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        return Value(std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(stmt, i))));
      }
    }
  }

 private:
  // Declared after the connection so that the statement goes first.
  ConnectionPtr db_;
  StatementPtr stmt_;
};

class SqliteEngine : public Engine {
 public:
  explicit SqliteEngine(sqlite3* db)
      : db_(db, ConnectionDeleter{}), statements_(std::make_shared<StatementCache>()) {}

  // Plans here never depend on bound values (QPSG, set at the opening).
  std::unique_ptr<Rows> query(std::string_view sql, const Params& params, Planning,
                              std::source_location where) override {
    return std::make_unique<SqliteRows>(prepare(sql, params, where), db_);
  }

  int execute(std::string_view sql, const Params& params, std::source_location where) override {
    StatementPtr stmt = prepare(sql, params, where);
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) throw error_of(db_.get(), rc, where);
    return sqlite3_changes(db_.get());
  }

  void execute_script(std::string_view sql, std::source_location where) override {
    char* message = nullptr;
    const std::string copy(sql);
    const int rc = sqlite3_exec(db_.get(), copy.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
      const std::string text = message ? message : sqlite3_errstr(rc);
      sqlite3_free(message);
      throw DbError(rc, text, where);
    }
  }

  void begin_write(std::source_location where) override { execute("BEGIN IMMEDIATE", {}, where); }
  void commit(std::source_location where) override { execute("COMMIT", {}, where); }
  void rollback() noexcept override {
    sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
  }

  // A failed statement undoes only itself and leaves the transaction open.
  void begin_attempt(std::source_location) override {}
  void end_attempt(std::source_location) override {}
  void undo_attempt() noexcept override {}

  std::string row_key(std::string_view, std::source_location) override { return "rowid"; }

  // Rows still being read share the connection, and an open transaction
  // turns autocommit off.
  bool reusable() noexcept override {
    return db_.use_count() == 1 && sqlite3_get_autocommit(db_.get()) != 0;
  }

  // A file is not a connection that goes away: a busy or failed statement
  // leaves the next one free to run.
  bool lost() noexcept override { return false; }

  std::string address() const override {
    const char* name = sqlite3_db_filename(db_.get(), "main");
    return name ? name : "";
  }

  const Dialect& dialect() const override { return kDialect; }

 private:
  StatementPtr prepare(std::string_view sql, const Params& params, std::source_location where) {
    StatementPtr stmt(statements_->take(sql), StatementReturn{statements_});
    if (!stmt) {
      sqlite3_stmt* raw = nullptr;
      const int rc =
          sqlite3_prepare_v2(db_.get(), sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
      // Only a statement whose own text is the whole of `sql` can be found again by it.
      const bool reusable = raw && std::string_view(sqlite3_sql(raw)) == sql;
      stmt = StatementPtr(raw, StatementReturn{reusable ? statements_ : nullptr});
      if (rc != SQLITE_OK) throw error_of(db_.get(), rc, where);
      if (!stmt) throw DbError(SQLITE_MISUSE, "empty statement", where);
    }
    sqlite3_stmt* raw = stmt.get();
    if (sqlite3_bind_parameter_count(raw) != static_cast<int>(params.size()))
      throw DbError(SQLITE_RANGE,
                    "statement takes " + std::to_string(sqlite3_bind_parameter_count(raw)) +
                        " parameters, " + std::to_string(params.size()) + " given",
                    where);
    for (size_t i = 0; i < params.size(); ++i)
      bind(db_.get(), raw, static_cast<int>(i + 1), params[i], where);
    return stmt;
  }

  ConnectionPtr db_;
  // Declared after the connection so that its statements go first.
  std::shared_ptr<StatementCache> statements_;
};

}  // namespace

std::unique_ptr<Engine> open_sqlite(const std::filesystem::path& file, bool create,
                                    std::source_location where) {
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
  auto engine = std::make_unique<SqliteEngine>(raw);
  if (rc != SQLITE_OK) {
    throw DbError(
        rc, std::string(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)) + ": " + file.string(),
        where);
  }
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_handler(raw, wait_for_writer, nullptr);
  sqlite3_limit(raw, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, static_cast<int>(kLikePatternLimit));
  // Plans do not depend on bound values: otherwise every new pattern of a
  // "LIKE ?" makes its reused statement compile again. Our patterns begin
  // with "%", which no index can serve anyway.
  sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_QPSG, 1, nullptr);
  // WAL lets readers go on while one request writes. A large page cache
  // spares the list queries most of their reads. No memory-mapped reads: a
  // run that reads every article would map the whole file into the process
  // (its pages count as the process's memory), and they are no faster here.
  // synchronous = FULL: each commit is flushed before it returns. NORMAL in
  // WAL mode survives a crash of the program but may lose the last commits
  // to a power loss, while the pages they wrote (synced before the request
  // answers) stay: an article the editor was told is added would be gone,
  // its pages orphaned. A commit costs one flush of the log.
  engine->execute_script(
      "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA cache_size = -32768; "
      "PRAGMA temp_store = MEMORY;",
      where);
  return engine;
}

}  // namespace orvo::store
