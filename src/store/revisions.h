// The kept versions of articles (`NewsRevisions`): the row an article had
// before each change, numbered from 1 per article (`RevNo`), with who made
// that version and when.
//
// A version holds `Title` and `Content` as columns and the other columns of
// its row in `Fields`, urlencoded ("Keyword=a%20b&Author=Ann"), under the
// names of `kKeptColumns`. `id` is a NewsID. `where` is the caller's place,
// so that a failure names it.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>

#include "store/database.h"

namespace orvo::store::revisions {

using Where = std::source_location;

// The columns of an article that a version keeps in `Fields`, beside its
// title and body.
inline constexpr const char* kKeptColumns =
    "CategoryID, sTitle, TitleColor, sTitleColor, Keyword, InputDate, Source, SourceUrl, Author, "
    "Editer, Click, FileName, DatePath, PageNo, Recommend, Auditing, InputUser, SpecialtyNewsID, "
    "ObjUrl, TitleNews, NewsRate, PicPath, PicDepict, RowVersion";

// Inside the transaction that changes the article, before the change: keeps
// its row as it stands as the next version, made by its `ChangedBy` at
// `ChangedAt` (its `InputUser` at `InputDate` while those are empty).
// Returns the new version's RevNo; 0 when there is no such article. The
// caller holds the article's row (articles::locked_row_version), so that two
// changes never take one number.
std::int64_t keep_current(Database& db, std::int64_t id, Where where = Where::current());

// Drops all but the newest `keep` versions of the article (none for 0 or
// less); returns how many went.
int prune(Database& db, std::int64_t id, std::int64_t keep, Where where = Where::current());

// `Config.RevisionKeep`: how many versions each article keeps; 50 when unset.
std::int64_t keep_setting(Database& db, Where where = Where::current());

// RevNo, ChangedBy, ChangedAt, Title, Content, Fields of the article's
// versions, newest first.
Cursor newest_first(Database& db, std::int64_t id, Where where = Where::current());

// RevNo, ChangedBy, ChangedAt, Title, Content, Fields of one version; no row
// when the article has no such version.
Cursor one(Database& db, std::int64_t id, std::int64_t rev_no, Where where = Where::current());

}  // namespace orvo::store::revisions
