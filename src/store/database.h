// The article database: one SQLite connection, reached only through prepared
// statements with bound parameters.
//
// No value is ever spliced into SQL text: every query takes its values as a
// parameter list bound to "?" placeholders, so the text of a statement is
// always one of the program's own constants.
//
// Results come in three shapes, as the operations need them:
//   Cursor         forward-only, positioned on the first row when opened;
//   CountedResult  all rows read up front, so the row count is exact at once;
//   WritableResult the rows of one table, which can be changed and stored
//                  back, or added to.
// Reading a field by a name the result lacks, or past the last row, throws.
// Null stays null (Value::is_null), apart from the empty text.
//
// Each connection keeps its prepared statements by SQL text and reuses them
// (reset, bindings cleared) when the same text comes again, so a statement
// run once per article is compiled once per run.
//
// Every failure throws `DbError`, carrying SQLite's result code and message,
// and the source line of the caller. A `Database` is used by one thread at a
// time; several connections (one per request) may share one file, and WAL mode
// with a busy time-out lets their writes wait for each other instead of failing.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.h"
#include "store/value.h"

namespace orvo::store {

using Params = std::vector<Value>;

// The longest LIKE pattern a connection takes, in bytes (SQLite's default,
// set on every connection); a longer one fails the whole statement.
inline constexpr size_t kLikePatternLimit = 50000;

// A LIKE pattern (for "LIKE ? ESCAPE '\\'") that matches any text containing
// `word`, its own "%" and "_" taken literally. A word too long for `max_bytes`
// is cut after its last whole character that fits, so the query still runs and
// matches the texts that contain that beginning.
std::string like_containing(std::string_view word, size_t max_bytes = kLikePatternLimit);

class DbError : public Failure {
 public:
  using Failure::Failure;
  // The row would repeat the key of a unique index.
  bool unique_conflict() const { return number() == SQLITE_CONSTRAINT_UNIQUE; }
};

// The column names of a result, found without regard to ASCII letter case.
class Columns {
 public:
  Columns() = default;
  explicit Columns(std::vector<std::string> names) : names_(std::move(names)) {}

  int size() const { return static_cast<int>(names_.size()); }
  const std::string& name(int index) const { return names_[static_cast<size_t>(index)]; }
  // Index of the named column; throws DbError when there is none.
  int index(std::string_view name, std::source_location where) const;

 private:
  std::vector<std::string> names_;
};

class StatementCache;

// Hands a finished statement back to its connection's cache, or finalises it
// when it was not cached or the connection is gone.
struct StatementReturn {
  std::weak_ptr<StatementCache> cache;
  void operator()(sqlite3_stmt* s) const;
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementReturn>;

class Cursor {
 public:
  bool eof() const { return eof_; }
  void next(std::source_location where = std::source_location::current());
  Value field(std::string_view name,
              std::source_location where = std::source_location::current()) const;
  Value field(int index, std::source_location where = std::source_location::current()) const;
  const Columns& columns() const { return columns_; }

 private:
  friend class Database;
  Cursor(StatementPtr stmt, sqlite3* db, std::source_location where);

  StatementPtr stmt_;
  sqlite3* db_;
  Columns columns_;
  bool eof_ = false;
};

class CountedResult {
 public:
  size_t row_count() const { return rows_.size(); }
  bool eof() const { return pos_ >= rows_.size(); }
  void next() { ++pos_; }
  Value field(std::string_view name,
              std::source_location where = std::source_location::current()) const;
  Value field(int index, std::source_location where = std::source_location::current()) const;
  const Columns& columns() const { return columns_; }

 private:
  friend class Database;
  CountedResult(Columns columns, std::vector<std::vector<Value>> rows)
      : columns_(std::move(columns)), rows_(std::move(rows)) {}

  Columns columns_;
  std::vector<std::vector<Value>> rows_;
  size_t pos_ = 0;
};

class Database;

class WritableResult {
 public:
  size_t row_count() const { return rows_.size(); }
  bool eof() const { return pos_ >= rows_.size(); }
  void next() { ++pos_; }
  Value field(std::string_view name,
              std::source_location where = std::source_location::current()) const;

  // Appends a row whose fields are all null and makes it the current row; it
  // reaches the table at `update`.
  void add_new();
  // Assigns a field of the current row (stored at `update`).
  void set(std::string_view name, Value value,
           std::source_location where = std::source_location::current());
  // Stores the current row: inserts a new row, or writes the assigned fields
  // of an existing one. After an insert the row reads back as stored, with the
  // key the database assigned.
  void update(std::source_location where = std::source_location::current());

 private:
  friend class Database;
  struct Row {
    std::int64_t rowid = 0;  // 0 until a new row is inserted
    std::vector<Value> values;
    std::vector<bool> assigned;
  };
  WritableResult(Database& db, std::string table, Columns columns, std::vector<Row> rows)
      : db_(&db), table_(std::move(table)), columns_(std::move(columns)), rows_(std::move(rows)) {}
  Row& current(std::source_location where);
  const Row& current(std::source_location where) const;

  Database* db_;
  std::string table_;
  Columns columns_;
  std::vector<Row> rows_;
  size_t pos_ = 0;
};

class Database {
 public:
  enum class Mode { kExisting, kCreate };

  // Opens the database file. kExisting fails when the file is missing, so a
  // wrong path never silently makes an empty database.
  static Database open(const std::filesystem::path& file, Mode mode = Mode::kExisting,
                       std::source_location where = std::source_location::current());

  // Runs a statement that changes rows; returns how many it changed.
  int execute(std::string_view sql, const Params& params = {},
              std::source_location where = std::source_location::current());
  // Runs statements without parameters, one after another (schema scripts).
  void execute_script(std::string_view sql,
                      std::source_location where = std::source_location::current());

  Cursor query(std::string_view sql, const Params& params = {},
               std::source_location where = std::source_location::current());
  CountedResult query_counted(std::string_view sql, const Params& params = {},
                              std::source_location where = std::source_location::current());
  // The rows of `table` that satisfy `condition` (SQL with "?" placeholders,
  // "" for all rows), in the order `order` gives ("" for none), for writing.
  WritableResult open_writable(std::string_view table, std::string_view condition,
                               const Params& params = {}, std::string_view order = "",
                               std::source_location where = std::source_location::current());

  std::int64_t last_insert_id() const;

  // Sees the text and parameters of each statement before it runs, so that a
  // test can check the plans of the queries an action issues.
  using Observer = std::function<void(std::string_view sql, const Params& params)>;
  void observe(Observer observer) { observer_ = std::move(observer); }

  // The file of the main database, for opening more connections to it.
  std::filesystem::path file() const;

  // Runs `body` in one transaction that holds the write lock from its start:
  // committed when it returns, rolled back when it or the commit throws (the
  // exception goes on).
  template <class Body>
  void transaction(Body&& body, std::source_location where = std::source_location::current()) {
    execute("BEGIN IMMEDIATE", {}, where);
    try {
      body();
      // A failed COMMIT (a deferred constraint, a busy lock) leaves the
      // transaction open; it must not live on into the next statement.
      execute("COMMIT", {}, where);
    } catch (...) {
      sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }

 private:
  friend class WritableResult;
  struct ConnectionDeleter {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
  };
  explicit Database(sqlite3* db);
  StatementPtr prepare(std::string_view sql, const Params& params, std::source_location where);
  [[noreturn]] void fail(int code, std::source_location where) const;

  std::unique_ptr<sqlite3, ConnectionDeleter> db_;
  Observer observer_;
  // Declared after the connection so that its statements go first.
  std::shared_ptr<StatementCache> statements_;
};

}  // namespace orvo::store
