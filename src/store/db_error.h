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

}  // namespace orvo::store
