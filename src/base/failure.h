// Failures and the end-of-request signal: the two ways control leaves an
// operation early.
//
// A `Failure` carries a number, a description and the source line where it was
// raised; the common error handler turns it into an event-log entry and an
// error line on the result page. Platform layers (database, file store, host)
// throw `Failure` or a subclass and take a defaulted `std::source_location`, so
// the line is that of the caller in the operation, not of the layer itself.
//
// `EndOfRequest` is not a failure: an operation that has finished the request
// throws it, every handler lets it pass, and only the component's entry point
// catches it.
#pragma once

#include <source_location>
#include <stdexcept>
#include <string>

namespace orvo {

class Failure : public std::runtime_error {
 public:
  Failure(long number, const std::string& description,
          std::source_location where = std::source_location::current())
      : std::runtime_error(description), number_(number), line_(where.line()) {}

  long number() const { return number_; }
  unsigned line() const { return line_; }

 private:
  long number_;
  unsigned line_;
};

// Failure numbers for conditions that have no number of their own elsewhere.
namespace failure_number {
inline constexpr long kInvalidArgument = 5;   // a value the operation cannot use
inline constexpr long kOutOfMemory = 7;       // a result larger than the operation may build
inline constexpr long kTypeMismatch = 13;     // a text that is not the expected number or date
inline constexpr long kObjectRequired = 424;  // a host object the request was not given
inline constexpr long kNoCurrentRow = 3021;   // a field read past the end of a result
inline constexpr long kNoSuchField = 3265;    // a field name the result does not have
inline constexpr long kFileStore = 75;        // a file or folder operation that failed
inline constexpr long kUnexpected = 0;        // anything that was not raised as a Failure
}  // namespace failure_number

struct EndOfRequest {};

}  // namespace orvo
