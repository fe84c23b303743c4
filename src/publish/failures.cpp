/*
 * Sorts a caught exception by type into a number, a description and a line, and puts it out as one
 * log entry and one escaped line on the page. Each report raises the output's failure count, and
 * PageCheck compares that count with the one it took when made, so it must be made before the
 * build it judges.
 */
#include "publish/failures.h"

#include <exception>
#include <new>

#include "base/text.h"
#include "publish/desk.h"
#include "store/event_log.h"

namespace orvo::publish {

FailureTexts describe_failure(std::string_view routine, long number, std::string_view description,
                              unsigned line) {
  const std::string tail = " Routine : OrvoPronewssave." + std::string(routine);
  const std::string desc(description);
  return {"OrvoPro" + std::to_string(number) + " " + desc + " LINE #" + std::to_string(line) + tail,
          " Error " + desc + " LINE" + std::to_string(line) + tail};
}

void report_failure(Output& out, store::EventLog* log, std::string_view routine,
                    std::exception_ptr failure) noexcept {
  // These values stand when the exception is not a std::exception.
  long number = failure_number::kUnexpected;
  std::string description = "unknown failure";
  unsigned line = 0;
  try {
    std::rethrow_exception(failure);
  } catch (const Failure& f) {
    number = f.number();
    description = f.what();
    line = f.line();
  } catch (const std::bad_alloc&) {
    number = 7;
    description = "Out of memory";
  } catch (const std::exception& e) {
    description = e.what();
  } catch (...) {
  }
  try {
    const FailureTexts texts = describe_failure(routine, number, description, line);
    // Counted before the log and the page are written, so a throw from either still leaves the
    // failure visible to PageCheck.
    out.count_failure();
    if (log) log->write_entry(texts.event_entry);
    // A description can quote outside values; on the page it is text, never markup.
    out.write(text::escape_html(texts.page_line));
  } catch (...) {
    // With nowhere to show the failure, the log has it.
  }
}

void report_failure(Desk& desk, std::string_view routine, std::exception_ptr failure) noexcept {
  report_failure(desk.out(), desk.event_log(), routine, failure);
}

void pass_lost_connection(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const store::ConnectionLost&) {
    throw;
  } catch (...) {
  }
}

PageCheck::PageCheck(const Desk& desk)
    : desk_(desk),
      failures_(desk.out().counts().failures),
      exceptions_(std::uncaught_exceptions()) {}

PageCheck::~PageCheck() {
  // More exceptions in flight than at the making means this scope is being unwound; comparing with
  // zero would misjudge a check made during another unwinding.
  if (!asked_ && std::uncaught_exceptions() > exceptions_) desk_.out().count_page_not_written();
}

bool PageCheck::built() const {
  // Keeps the destructor from counting the same page a second time.
  asked_ = true;
  if (desk_.out().counts().failures == failures_) return true;
  desk_.out().count_page_not_written();
  return false;
}

}  // namespace orvo::publish
