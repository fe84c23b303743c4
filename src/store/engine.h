// The engine behind a `Database`: the one interface that SQLite and
// PostgreSQL each implement, so that nothing above the store sees which one
// holds the site.
//
// An engine is one connection. It runs statements whose text holds "?"
// placeholders, each bound to the value of the same position in `params`,
// and throws `DbError` with the engine's own code and message on any failure.
// It is used by one thread at a time.
#pragma once

#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "store/dialect.h"
#include "store/planning.h"
#include "store/value.h"

namespace orvo::store {

// The rows of one query, read front to back.
class Rows {
 public:
  virtual ~Rows() = default;
  // Moves to the next row (the first, on the first call); false when there is
  // none left.
  virtual bool step(std::source_location where) = 0;
  // Valid once `step` has been called.
  virtual std::vector<std::string> names() const = 0;
  // A field of the current row; `index` is within `names()`.
  virtual Value value(int index) const = 0;
};

class Engine {
 public:
  virtual ~Engine() = default;

  virtual std::unique_ptr<Rows> query(std::string_view sql, const Params& params, Planning planning,
                                      std::source_location where) = 0;
  // Returns how many rows the statement changed.
  virtual int execute(std::string_view sql, const Params& params, std::source_location where) = 0;
  // Several statements without parameters.
  virtual void execute_script(std::string_view sql, std::source_location where) = 0;

  // A write transaction. SQLite's holds the one write lock of the file from
  // its start; PostgreSQL's locks only the rows and keys it touches or asks
  // for (store/keyed_lock.h).
  virtual void begin_write(std::source_location where) = 0;
  virtual void commit(std::source_location where) = 0;
  virtual void rollback() noexcept = 0;

  // Inside a transaction: marks the point that `undo_attempt` goes back to,
  // so that one failed statement does not spoil the rest of the transaction.
  virtual void begin_attempt(std::source_location where) = 0;
  virtual void end_attempt(std::source_location where) = 0;
  virtual void undo_attempt() noexcept = 0;

  // The column (or the engine's own row identifier) that tells the rows of
  // `table` apart, as SQL.
  virtual std::string row_key(std::string_view table, std::source_location where) = 0;

  // Whether the connection is fit for another user: outside a transaction,
  // no rows of it still being read, and not lost as far as can be told
  // without a round trip to the server.
  virtual bool reusable() noexcept = 0;

  // Whether the connection is gone for good (asked after a statement
  // failed): no statement can run on it again.
  virtual bool lost() noexcept = 0;

  // What `Database::open` takes to reach the same database again.
  virtual std::string address() const = 0;
  virtual const Dialect& dialect() const = 0;
};

}  // namespace orvo::store
