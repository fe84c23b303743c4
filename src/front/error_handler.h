// The common error handler and the end of a request.
//
// Every operation runs its body through `guarded`. A failure in the body is
// written to the event log and as one error line on the result page, and
// `guarded` returns false: the operation then returns whatever it had set so
// far, and its caller carries on. `EndOfRequest` passes through untouched.
//
//   std::string fileext(Context& ctx) {
//     std::string ext;
//     guarded(ctx, "fileext", [&] { ... ext = ...; });
//     return ext;
//   }
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "base/failure.h"
#include "front/context.h"
#include "publish/failures.h"

namespace orvo::front {

using publish::describe_failure;
using publish::FailureTexts;

// Writes the event-log entry and the error line for the current exception.
void report_failure(Context& ctx, std::string_view routine, std::exception_ptr failure) noexcept;

template <class Body>
bool guarded(Context& ctx, std::string_view routine, Body&& body) {
  return publish::reported([&](std::exception_ptr e) { report_failure(ctx, routine, e); },
                           std::forward<Body>(body));
}

// Ends the request: nothing after this call runs, in the caller or above it.
[[noreturn]] inline void end_request() {
  throw EndOfRequest{};
}

}  // namespace orvo::front
