// Names that become one level of a path below the site root: article file
// names and date folders, category and topic folders, page extensions and
// topic file names, whether stored or submitted. A name that is not plain
// could climb out of its folder or name another page, so every writer and
// deleter checks the names it joins.
//
// A plain name is not empty, not "." or "..", and holds no "/", "\", NUL or
// other control character (C0, DEL, and C1 as UTF-8). Anything else, letters
// of any script, spaces and dots included, is allowed.
#pragma once

#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.h"
#include "store/database.h"

namespace orvo::site {

bool plain_name(std::string_view name);

// What `checked` throws: a Failure whose text names the value and what it is.
class UnsafeName : public Failure {
 public:
  UnsafeName(std::string_view what, std::string_view name, std::source_location where);
};

// `name` itself when plain; throws `UnsafeName` otherwise. `what` says which
// name it is ("FileName", "DatePath", ...).
const std::string& checked(const std::string& name, std::string_view what,
                           std::source_location where = std::source_location::current());

// Whether `chain` ("3,17") is the real chain of its last category: that
// category's stored `CategoryParent` chain, ",", and its ID, or its ID alone
// under "0". False when the last category has no row.
bool real_chain(store::Database& db, std::string_view chain,
                std::source_location where = std::source_location::current());

// Whether every category of `chain` (IDs, root first) has a plain
// `CategoryPath` and the last a plain `FileExt`. Throws when one has no row.
bool plain_folder(store::Database& db, const std::vector<std::string>& chain,
                  std::source_location where = std::source_location::current());

}  // namespace orvo::site
