// How a page writer reports a failure: an event-log entry and one error line
// in its output. Every writer runs its body through `guarded`, which reports
// a failure of the body and returns false; the writer then returns whatever
// it had set so far, and its caller carries on. `EndOfRequest` passes
// through, and so does `store::ConnectionLost`: with the connection gone no
// later page could be built, so the work ends where its entry point reports it.
//
//   std::string page;
//   guarded(desk, "crht", [&] { page = ...; });
//   return page;
//
// A builder that failed has reported it and returns what it had (often "").
// A writer marks the desk before it builds a page and writes the page only
// when nothing failed meanwhile, so the old file stays:
//
//   const PageCheck check(desk);
//   const std::string text = tmpl::crtemplet(desk, ...);
//   if (!check.built()) return;
//   desk.files().write_text_file(file, text);
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "base/failure.h"
#include "store/db_error.h"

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

// Throws `failure` again when it is a lost connection.
void pass_lost_connection(std::exception_ptr failure);

template <class Body>
bool guarded(Desk& desk, std::string_view routine, Body&& body) {
  return reported(
      [&](std::exception_ptr e) {
        pass_lost_connection(e);
        report_failure(desk, routine, e);
      },
      std::forward<Body>(body));
}

// The failures reported on a desk from its making on, for a page writer
// that must not write what a failed build gave it.
// A page whose building an exception ends (a lost connection, the end of
// the request) counts as not written too.
class PageCheck {
 public:
  explicit PageCheck(const Desk& desk);
  PageCheck(const PageCheck&) = delete;
  PageCheck& operator=(const PageCheck&) = delete;
  ~PageCheck();
  // Whether the page was built without a failure; when not, counts it as
  // not written on the desk's output.
  bool built() const;

 private:
  const Desk& desk_;
  long failures_;
  int exceptions_;
  mutable bool asked_ = false;
};

}  // namespace orvo::publish
