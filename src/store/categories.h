// The rows of `Category` as the pages, the news operations and the naming of
// folders read them.
//
// `id` is one category ID (the last of a chain). Each call is one statement
// and returns its rows as they come, positioned on the first (at the end when
// there is no such category); the caller names the columns it reads. `where`
// is the caller's place, so that a failure names it.
#pragma once

#include <source_location>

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

}  // namespace orvo::store::categories

namespace orvo::store::categories {

// One row when a top-level category has the folder `path`.
Cursor top_level_with_path(Database& db, const Value& path, Where where = Where::current());

}  // namespace orvo::store::categories
