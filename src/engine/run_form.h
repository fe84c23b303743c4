// The "Ref" action: the regeneration form read into a run's order, the run,
// and the box that ends it.
#pragma once

#include "front/context.h"
#include "regen/regeneration.h"

namespace orvo::engine {

// The order of the request's form: `CategoryID` (one field per category),
// `reType`, the period `sTime`..`eTime`, and `ix`.
regen::RunOrder run_order_of(const host::Request& request);

// Runs the regeneration the request asks for and ends the request. With no
// category selected, or one whose folder names are not plain, nothing is
// written but the failure box.
void refpages(front::Context& ctx);

}  // namespace orvo::engine
