// The follow-up buttons and links of the news path's message boxes: they
// lead back to this page (refresh the index pages), to the article list, to
// the editor, and to the article just published.
#pragma once

#include "front/context.h"

namespace orvo::engine {

using front::Context;

// Fills `Context::follow_up` from the request and the prepared news form. Every
// value is escaped for where it lands; ordinary values come out as typed. The
// buttons that refresh pages carry the session's `host::kActionToken`, if any.
void build_follow_up(Context& ctx);

// The standard button rows.
std::string standard_first_row(const Context& ctx);
std::string standard_second_row(const Context& ctx);

}  // namespace orvo::engine
