// The rows of `Category` as the pages, the news operations and the naming of
// folders read them.
//
// `id` is one category ID (the last of a chain). Each call is one statement
// and returns its rows as they come, positioned on the first (at the end when
// there is no such category); the caller names the columns it reads. `where`
// is the caller's place, so that a failure names it.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>

#include "store/database.h"

namespace orvo::store::categories {

using Where = std::source_location;

// CategoryPath, CategoryName, FileExt
Cursor naming(Database& db, const Value& id, Where where = Where::current());
// CategoryID, CategoryParent
Cursor identity(Database& db, const Value& id, Where where = Where::current());
// CategoryParent
Cursor parent(Database& db, const Value& id, Where where = Where::current());
// FileExt
Cursor file_ext(Database& db, const Value& id, Where where = Where::current());
// CategoryPath
Cursor path(Database& db, const Value& id, Where where = Where::current());
// Every column.
Cursor whole_row(Database& db, const Value& id, Where where = Where::current());
// CategoryParent, FileExt, CategoryIndexTemplet: what its index page needs.
Cursor index_settings(Database& db, const Value& id, Where where = Where::current());
// CategoryParent, NewsTemplet, PageSize, FileExt: what an article moved in needs.
Cursor move_settings(Database& db, const Value& id, Where where = Where::current());
// NewsTemplet, PageSize, CategorySubPageTemplet, CategoryIndexTemplet,
// CategoryPath, UpParentCategory: what an article added to it needs.
Cursor article_settings(Database& db, const Value& id, Where where = Where::current());

// CategoryID, CategoryParent of every category, by ID.
Cursor all_parents(Database& db, Where where = Where::current());

// --- the administration page's category forms
// NewsTemplet
Cursor news_template(Database& db, const Value& id, Where where = Where::current());
// CategoryID, CategoryParent, CategoryName of every category, by ID.
Cursor all_names(Database& db, Where where = Where::current());
// CategoryParent, CategoryPath, CategoryName, FileExt, PageSize,
// UpParentCategory, NewsTemplet, CategoryIndexTemplet, CategorySubPageTemplet:
// what its form shows.
Cursor form_fields(Database& db, const Value& id, Where where = Where::current());
// CategoryID of the categories other than `id` (NULL: a new one) that hold
// the folder `path` under the chain `parent_chain` ("0" at the top, where an
// empty parent counts as "0").
Cursor folder_holders(Database& db, const Value& path, const Value& parent_chain, const Value& id,
                      Where where = Where::current());
// One row when the category has the folder `path`, none otherwise.
Cursor has_folder(Database& db, const Value& id, const Value& path, Where where = Where::current());
// COUNT(*) AS n of the categories right below the chain.
Cursor count_children(Database& db, const Value& chain, Where where = Where::current());

// The columns a category's form stores.
struct Fields {
  std::string parent_chain, path, name, ext;
  std::int64_t page_size = 0;
  std::string up_parent, news_templet, index_templet, subpage_templet;
};
// Adds a category; its one row holds the new CategoryID.
Cursor insert(Database& db, const Fields& fields, Where where = Where::current());
int update(Database& db, const Value& id, const Fields& fields, Where where = Where::current());
int remove(Database& db, const Value& id, Where where = Where::current());

}  // namespace orvo::store::categories

namespace orvo::store::categories {

// One row when a top-level category has the folder `path`.
Cursor top_level_with_path(Database& db, const Value& path, Where where = Where::current());

}  // namespace orvo::store::categories
