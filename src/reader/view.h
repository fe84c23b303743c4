// The values a template of the public scripts is filled with (see
// base/view.h), handed to `render`.
#pragma once

#include "base/view.h"

namespace orvo::reader {

using View = orvo::View;

}  // namespace orvo::reader
