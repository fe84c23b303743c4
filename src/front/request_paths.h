// The site's paths as the current request sees them: the site root URL and
// folder of the administration page, the category folders it creates, and the
// page extension of the request's category.
#pragma once

#include <filesystem>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "front/context.h"

namespace orvo::front {

using Where = std::source_location;

// The site root URL (`site::site_root_url`) of the current request's host
// name and page path; "" after reporting a failure.
std::string allpath(Context& ctx);

// The physical site root folder: two levels above the administration page.
std::filesystem::path site_root_folder(Context& ctx, Where where = Where::current());

// The site index page's file from `IndexManage`.`IndexPath` as stored: a
// path relative to the site root ("index.htm"), or an absolute one as older
// instances stored it. Blanks around it are ignored; "" stays "".
std::string site_index_file(Context& ctx, std::string_view stored, Where where = Where::current());

// Creates the category folders of a chain below the site root, from the top
// down, where they are missing; returns the folder path ("news/sports/").
// Throws as `category_folder` does, before any folder is made.
std::string make_category_folders(Context& ctx, const std::vector<std::string>& chain,
                                  Where where = Where::current());

// The page extension of the request's target category (the last ID of the
// request field `CategoryID`); "" after reporting a failure. Side effect, as
// the naming rules ask: it sets `ctx.category_chain` back to the request's
// `CategoryID` split at ",".
std::string fileext(Context& ctx);

}  // namespace orvo::front
