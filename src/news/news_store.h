// Storing the prepared article: `add` inserts a new row, `modify` changes the
// row the request names (after its permission check) and removes the
// article's old pages.
#pragma once

#include "front/context.h"

namespace orvo::news {

// All return false after reporting a failure; then nothing was stored.
//
// `add` chooses the page number and the article's file name (the prepared
// second, or the next one no article of the category holds) and inserts the
// row in one transaction, and leaves what it stored in `Context::news` and
// `Context::article`.
bool add(front::Context& ctx);
// The permission check of `modify`, on its own so that it can run before
// anything else of the change: the own or the "he" modify key, by the
// article's `InputUser`. A refusal ends the request.
bool chkmodify(front::Context& ctx);
bool modify(front::Context& ctx);

}  // namespace orvo::news
