// A category as the Categories page edits it: its fields as typed (or as a
// `Category` row holds them), what is wrong with them, and saving and
// deleting, each in one transaction with bound values.
//
// The parent is named by its CategoryID ("0" for a top category); the stored
// `CategoryParent` chain is worked out from it, never taken from the form.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "host/web_host.h"
#include "store/database.h"

namespace orvo::console {

struct CategoryForm {
  std::string id;         // CategoryID; "" for a new category
  std::string parent_id;  // the parent's CategoryID, "0" for a top category
  std::string name, path, ext, page_size, up_parent;
  std::string news_templet, index_templet, subpage_templet;
};

// The form's fields as posted (CategoryID, ParentID, CategoryName, ...).
CategoryForm category_form_of(const host::Request& fields);

// The stored category `id`; nullopt when there is no such row.
std::optional<CategoryForm> load_category(store::Database& db, const std::string& id);

// For each field that is wrong, the name of the text that says why
// (field name -> text name); empty when the form can be saved.
using FieldProblems = std::map<std::string, std::string>;
FieldProblems check_category(store::Database& db, const CategoryForm& form);

// Writes a checked form (a new row when `form.id` is empty) and makes its
// folder below `site_root`; returns the CategoryID. Nothing is kept when the
// folder cannot be made. Throws on failure.
std::string save_category(store::Database& db, const CategoryForm& form,
                          const std::filesystem::path& site_root);

// What a category holds: its articles (those stored with its own chain) and
// its direct sub-categories.
struct CategoryContents {
  long long articles = 0, subcategories = 0;
};
CategoryContents category_contents(store::Database& db, const std::string& id);

// Deletes the row of an empty category; false when it holds anything (or is
// gone), checked inside the same transaction.
bool delete_category(store::Database& db, const std::string& id);

}  // namespace orvo::console
