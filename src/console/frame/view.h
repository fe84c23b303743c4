// The values a console template is filled with (see base/view.h), built by
// the page code and handed to `render`.
#pragma once

#include "base/view.h"

namespace orvo::console {

using View = orvo::View;

}  // namespace orvo::console
