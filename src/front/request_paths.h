// The site's paths as the current request sees them: the site root URL and
// folder of the administration page, and the
// page extension of the request's category.
#pragma once

#include <filesystem>
#include <source_location>
#include <string>
#include <string_view>

#include "front/context.h"

namespace orvo::front {

using Where = std::source_location;

// The site root URL (`site::site_root_url`) of the current request's host
// name and page path; "" after reporting a failure.
std::string allpath(Context& ctx);

// The physical site root folder: two levels above the administration page.
std::filesystem::path site_root_folder(Context& ctx, Where where = Where::current());

// The page extension of the request's target category (the last ID of the
// request field `CategoryID`); "" after reporting a failure.
std::string fileext(Context& ctx);

}  // namespace orvo::front
