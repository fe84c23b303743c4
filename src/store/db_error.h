// The failure of a database engine: its own code and message, and the line of
// the caller that ran the statement.
#pragma once

#include <string>

#include "base/failure.h"

namespace orvo::store {

class DbError : public Failure {
 public:
  enum class Kind { kOther, kUniqueConflict };

  DbError(long number, const std::string& description,
          std::source_location where = std::source_location::current(), Kind kind = Kind::kOther)
      : Failure(number, description, where), kind_(kind) {}

  // The row would repeat the key of a unique index.
  bool unique_conflict() const { return kind_ == Kind::kUniqueConflict; }

 private:
  Kind kind_;
};

// The connection itself is gone (the server restarted or ended its process,
// or the socket broke): nothing more can be done on it, and the work that
// needed it ends instead of failing one statement after another.
class ConnectionLost : public DbError {
 public:
  ConnectionLost(const std::string& reason,
                 std::source_location where = std::source_location::current())
      : DbError(kNumber, "the connection to the database was lost: " + reason, where) {}

  static constexpr long kNumber = 3709;  // "the connection cannot be used"
};

}  // namespace orvo::store
