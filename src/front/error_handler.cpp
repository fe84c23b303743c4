/*
 * Reports an operation's failure through the request's own output and event log.
 */
#include "front/error_handler.h"

namespace orvo::front {

void report_failure(Context& ctx, std::string_view routine, std::exception_ptr failure) noexcept {
  publish::report_failure(ctx.output(), ctx.event_log(), routine, failure);
}

}  // namespace orvo::front
