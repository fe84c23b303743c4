// Storing the prepared article: `add` inserts a new row, `modify` changes the
// row the request names (after its own permission check) and removes the
// article's old pages.
#pragma once

#include "front/context.h"

namespace orvo::news {

// Both return false after reporting a failure; then nothing was stored.
bool add(front::Context& ctx);
bool modify(front::Context& ctx);

}  // namespace orvo::news
