// The folders of a category chain below the site root, where its pages go.
#pragma once

#include <source_location>
#include <string>
#include <vector>

#include "publish/desk.h"

namespace orvo::pages {

// Creates the category folders of a chain below the site root, from the top
// down, where they are missing; returns the folder path ("news/sports/").
// Throws as `site::category_folder` does, before any folder is made.
std::string make_category_folders(publish::Desk& desk, const std::vector<std::string>& chain,
                                  std::source_location where = std::source_location::current());

}  // namespace orvo::pages
