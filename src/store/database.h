// The article database: one connection, to SQLite or to PostgreSQL, reached
// only through prepared statements with bound parameters.
//
// No value is ever spliced into SQL text: every query takes its values as a
// parameter list bound to "?" placeholders, so the text of a statement is
// always one of the program's own constants. The few pieces of SQL that
// differ between the engines come from `dialect()`.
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
// when the same text comes again, so a statement run once per article is
// compiled once per run; a query whose best plan turns on its values may ask
// to be planned at every run instead (store/planning.h).
//
// Every failure throws `DbError`, carrying the engine's code and message, and
// the source line of the caller. A statement that fails because the
// connection itself is gone throws `ConnectionLost`, and so does every use
// of the connection after it, at once. A `Database` is used by one thread at a
// time; several connections (one per request) may share one database, and
// writes of the same thing wait for each other, up to a time limit on
// PostgreSQL (store/pg_limits.h), instead of failing at once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "store/db_error.h"
#include "store/dialect.h"
#include "store/like_pattern.h"
#include "store/planning.h"
#include "store/value.h"

namespace orvo::store {

class Engine;
class Rows;

// Whether `address` names a PostgreSQL database ("postgresql://..." or
// "postgres://...") rather than a SQLite file.
bool is_postgres_address(std::string_view address);

// `address` as a message may show it: a PostgreSQL address without its
// password and options, a file path as it stands.
std::string shown_address(const std::string& address);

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

class Cursor {
 public:
  Cursor(Cursor&&) noexcept;
  Cursor& operator=(Cursor&&) noexcept;
  ~Cursor();

  bool eof() const { return eof_; }
  void next(std::source_location where = std::source_location::current());
  Value field(std::string_view name,
              std::source_location where = std::source_location::current()) const;
  Value field(int index, std::source_location where = std::source_location::current()) const;
  const Columns& columns() const { return columns_; }

 private:
  friend class Database;
  Cursor(std::unique_ptr<Rows> rows, std::source_location where);

  std::unique_ptr<Rows> rows_;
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
    Value key;  // null until a new row is inserted
    std::vector<Value> values;
    std::vector<bool> assigned;
  };
  WritableResult(Database& db, std::string table, std::string key, Columns columns,
                 std::vector<Row> rows)
      : db_(&db),
        table_(std::move(table)),
        key_(std::move(key)),
        columns_(std::move(columns)),
        rows_(std::move(rows)) {}
  Row& current(std::source_location where);
  const Row& current(std::source_location where) const;

  Database* db_;
  std::string table_;
  std::string key_;  // the SQL that names a row's key in `table_`
  Columns columns_;
  std::vector<Row> rows_;
  size_t pos_ = 0;
};

class Database {
 public:
  enum class Mode { kExisting, kCreate };

  // Opens the database at `address`: a PostgreSQL address (the database must
  // exist; `mode` is for files), or the path of a SQLite file. kExisting fails
  // when the file is missing, so a wrong path never silently makes an empty
  // database. A PostgreSQL address without a password leaves it to libpq
  // (PGPASSWORD, ~/.pgpass); a failure never shows the password.
  static Database open(const std::string& address, Mode mode = Mode::kExisting,
                       std::source_location where = std::source_location::current());

  Database(Database&&) noexcept;
  Database& operator=(Database&&) noexcept;
  ~Database();

  // Runs a statement that changes rows; returns how many it changed.
  int execute(std::string_view sql, const Params& params = {},
              std::source_location where = std::source_location::current());
  // Runs statements without parameters, one after another (schema scripts).
  void execute_script(std::string_view sql,
                      std::source_location where = std::source_location::current());

  Cursor query(std::string_view sql, const Params& params = {},
               std::source_location where = std::source_location::current());
  // The same, planned as `planning` says (store/planning.h).
  Cursor query(std::string_view sql, const Params& params, Planning planning,
               std::source_location where = std::source_location::current());
  CountedResult query_counted(std::string_view sql, const Params& params = {},
                              std::source_location where = std::source_location::current());
  // The rows of `table` that satisfy `condition` (SQL with "?" placeholders,
  // "" for all rows), in the order `order` gives ("" for none), for writing.
  WritableResult open_writable(std::string_view table, std::string_view condition,
                               const Params& params = {}, std::string_view order = "",
                               std::source_location where = std::source_location::current());

  // Sees the text and parameters of each statement before it runs, so that a
  // test can check the plans of the queries an action issues.
  using Observer = std::function<void(std::string_view sql, const Params& params)>;
  void observe(Observer observer) { observer_ = std::move(observer); }

  // The address this connection was opened with (a SQLite file's full path),
  // for opening more connections to the same database.
  std::string address() const;

  const Dialect& dialect() const;

  // Whether another user may take the connection over as it stands: no
  // transaction open, no result of it still being read, and not lost as far
  // as the engine can tell without asking the server.
  bool reusable() noexcept;
  // Keeps the connection from any later user: it holds what it could not
  // give up (a lock whose release failed), which goes when it closes.
  void retire() noexcept { retired_ = true; }

  // Whether a statement found the connection gone; every use then throws
  // `ConnectionLost`.
  bool lost() const { return !lost_.empty(); }

  // Whether a `transaction` is open on the connection.
  bool in_transaction() const { return in_transaction_; }

  // Runs `body` in one write transaction: committed when it returns, rolled
  // back when it or the commit throws (the exception goes on). On SQLite it
  // holds the file's one write lock from its start; on PostgreSQL a choice
  // that a later write depends on takes its own lock (store/keyed_lock.h,
  // row locks), and other writers go on meanwhile.
  template <class Body>
  void transaction(Body&& body, std::source_location where = std::source_location::current()) {
    begin_write(where);
    try {
      body();
      commit(where);
    } catch (...) {
      rollback();
      throw;
    }
  }

  // Runs `body` so that when it throws, an open transaction goes on as it was
  // before `body` (on PostgreSQL a failed statement would otherwise spoil the
  // rest of the transaction). The exception goes on.
  template <class Body>
  void attempt(Body&& body, std::source_location where = std::source_location::current()) {
    const bool marked = begin_attempt(where);
    try {
      body();
      if (marked) end_attempt(where);
    } catch (...) {
      if (marked) undo_attempt();
      throw;
    }
  }

 private:
  friend class WritableResult;
  explicit Database(std::unique_ptr<Engine> engine);
  void begin_write(std::source_location where);
  // A failed COMMIT (a deferred constraint, a busy lock) leaves the
  // transaction to the rollback that follows it.
  void commit(std::source_location where);
  void rollback() noexcept;
  bool begin_attempt(std::source_location where);
  void end_attempt(std::source_location where);
  void undo_attempt() noexcept;
  // Runs `call` on the engine, unless the connection was found lost; a
  // failure of it that lost the connection marks it so.
  template <class Call>
  auto on_engine(std::source_location where, Call&& call);

  std::unique_ptr<Engine> engine_;
  Observer observer_;
  bool in_transaction_ = false;
  bool retired_ = false;
  std::string lost_;  // why the connection was found gone; "" while it works
};

}  // namespace orvo::store
