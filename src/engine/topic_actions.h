// The "Specialty" branch: adding, changing, deleting and rewriting special
// topics from the administration's topic list.
#pragma once

#include "front/context.h"

namespace orvo::engine {

// Runs the topic action the request's `action` names and shows its box;
// an unknown action goes back to the topic list.
void specialty_branch(front::Context& ctx);

}  // namespace orvo::engine
