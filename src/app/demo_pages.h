// The pages of the demo site, written by the page generators right after
// `init --demo` has filled the database.
#pragma once

#include "app/instance.h"

namespace orvo::app {

// Writes every demo article's pages and review page, the category pages, the
// topic pages and the site index.
// Returns the error lines of the generators ("" when all went well).
std::string write_demo_pages(const InstancePaths& paths);

}  // namespace orvo::app
