// The categories an import files its articles into: found by name, or made
// (through the console's category form, so that its checks and folder hold)
// with templates of their own for the article, index and sub-pages.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "store/database.h"

namespace orvo::app::import {

struct Category {
  std::string id, chain;  // the chain is what an article form's CategoryID names
};

// The category `id` as it is stored; nullopt when there is none.
std::optional<Category> category_of(store::Database& db, const std::string& id);

// A folder name made of `name`: lower-case letters, digits and "-"; `fallback` when none is left.
std::string folder_of(const std::string& name, const std::string& fallback);

struct MadeCategory {
  std::optional<Category> category;
  std::string why;  // when none was made
};

// A new category below `parent_id` ("0" at the top), in the folder `folder`.
MadeCategory make_category(store::Database& db, const std::filesystem::path& site_root,
                           const std::string& name, const std::string& folder,
                           const std::string& parent_id);

// The top category called `name`, made (in the folder of its name) when there is none.
Category top_category_named(store::Database& db, const std::filesystem::path& site_root,
                            const std::string& name);

}  // namespace orvo::app::import
