/*
 * Two plain reads: all linked names, highest UrlID first, and at most one source whose name equals
 * the given value.
 */
#include "store/links.h"

namespace orvo::store::links {

Cursor linked_names(Database& db, Where where) {
  return db.query("SELECT UrlName, UrlPath FROM UrlManage ORDER BY UrlID DESC", {}, where);
}

Cursor source(Database& db, const Value& name, Where where) {
  return db.query("SELECT SourceName, SourceUrl FROM SourceManage WHERE SourceName = ? LIMIT 1",
                  {name}, where);
}

}  // namespace orvo::store::links
