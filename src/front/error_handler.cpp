#include "front/error_handler.h"

namespace orvo::front {

void report_failure(Context& ctx, std::string_view routine, std::exception_ptr failure) noexcept {
  try {
    publish::report_failure(ctx.output(), ctx.event_log(), routine, failure);
  } catch (...) {
    // Without a response there is nowhere to show the failure.
  }
}

}  // namespace orvo::front
