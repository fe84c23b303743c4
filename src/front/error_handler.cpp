#include "front/error_handler.h"

#include <new>

#include "base/text.h"

namespace orvo::front {

FailureTexts describe_failure(std::string_view routine, long number, std::string_view description,
                              unsigned line) {
  const std::string tail = " Routine : OrvoPronewssave." + std::string(routine);
  const std::string desc(description);
  return {"OrvoPro" + std::to_string(number) + " " + desc + " LINE #" + std::to_string(line) + tail,
          " Error " + desc + " LINE" + std::to_string(line) + tail};
}

void report_failure(Context& ctx, std::string_view routine, std::exception_ptr failure) noexcept {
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
    if (store::EventLog* log = ctx.event_log()) log->write_entry(texts.event_entry);
    // A description can quote request values; on the page it is text, never markup.
    ctx.response().write(text::escape_html(texts.page_line));
  } catch (...) {
    // Without a response there is nowhere to show the failure; the log has it.
  }
}

}  // namespace orvo::front
