// The names an article page links (`UrlManage`) and the sources it credits
// (`SourceManage`).
//
// A query returns its rows as they come, positioned on the first; the caller
// names the columns it reads. `where` is the caller's place, so that a
// failure names it.
#pragma once

#include <source_location>

#include "store/database.h"

namespace orvo::store::links {

using Where = std::source_location;

// UrlName, UrlPath of every linked name, newest first.
Cursor linked_names(Database& db, Where where = Where::current());
// SourceName, SourceUrl of the source of that name; none when unknown.
Cursor source(Database& db, const Value& name, Where where = Where::current());

}  // namespace orvo::store::links
