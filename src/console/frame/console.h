// The administration console as the HTTP host serves it: its pages by
// address, its login form, and the guard around editor forms sent to the
// administration page. `app/serve.cpp` plugs this into the host.
#pragma once

#include "console/frame/frame.h"
#include "host/site_pages.h"

namespace orvo::console {

host::SitePages console_pages(const ConsoleSetup& setup);

}  // namespace orvo::console
