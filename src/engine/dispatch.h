// The action dispatch: what the request field `result` asks for.
#pragma once

#include <string_view>

#include "front/context.h"

namespace orvo::engine {

using front::Context;

// Runs the action named by `result`. Returns normally when the action is
// done; an action that finishes the request itself ends it with `end_request`.
void dispatch(Context& ctx, std::string_view result);

}  // namespace orvo::engine
