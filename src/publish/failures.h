// How a page writer reports a failure: an event-log entry and one error line
// in its output. Every writer runs its body through `guarded`, which reports
// a failure of the body and returns false; the writer then returns whatever
// it had set so far, and its caller carries on. `EndOfRequest` passes through.
//
//   std::string page;
//   guarded(desk, "crht", [&] { page = ...; });
//   return page;
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "base/failure.h"

namespace orvo::store {
class EventLog;
}

namespace orvo::publish {

class Desk;
class Output;

// The two texts of a failure in `routine`: the event-log entry and the page's error line.
struct FailureTexts {
  std::string event_entry;
  std::string page_line;
};
FailureTexts describe_failure(std::string_view routine, long number, std::string_view description,
                              unsigned line);

// Writes the entry to `log` (when there is one) and the error line, as text, to `out`.
void report_failure(Output& out, store::EventLog* log, std::string_view routine,
                    std::exception_ptr failure) noexcept;
void report_failure(Desk& desk, std::string_view routine, std::exception_ptr failure) noexcept;

// Runs `body`; a failure of it goes to `report` (the exception) and gives false.
template <class Report, class Body>
bool reported(Report&& report, Body&& body) {
  try {
    body();
    return true;
  } catch (const EndOfRequest&) {
    throw;
  } catch (...) {
    report(std::current_exception());
    return false;
  }
}

template <class Body>
bool guarded(Desk& desk, std::string_view routine, Body&& body) {
  return reported([&](std::exception_ptr e) { report_failure(desk, routine, e); },
                  std::forward<Body>(body));
}

}  // namespace orvo::publish
