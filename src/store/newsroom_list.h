// The list of every category's work: the articles of `News` and, beside
// them, the drafts of `NewsDrafts` not yet published, in one order and one
// page at a time.
//
// A row is an article (IsDraft 0, ItemID its NewsID) or a draft (IsDraft 1,
// ItemID minus its DraftID, so that no two rows share a key). The sort
// columns are chosen from `Column`, never from request text. Each order ends
// with ItemID, so pages neither repeat nor skip a row; each is one an index
// of `News` hands over (the drafts not published are few and sorted), so a
// page costs its offset and its size, not the site's size.
#pragma once

#include <source_location>
#include <string>
#include <vector>

#include "store/database.h"

namespace orvo::store::newsroom_list {

enum class Column { kTitle, kCategory, kState, kAuthor, kDate, kChangedBy };

// Which rows: all, the drafts of one state, or the articles approved
// (published) or not (withdrawn).
enum class Shown { kAll, kDraft, kReview, kScheduled, kPublished, kWithdrawn };

struct Query {
  Column sort = Column::kDate;
  bool descending = true;
  Shown shown = Shown::kAll;
  std::vector<std::string> words;  // each in the title or the keywords, any ASCII case
};

// IsDraft, ItemID, CategoryID, Title, Writer (InputUser, or the draft's
// Author), ShownAt (InputDate, or the draft's ChangedAt), ChangedBy,
// ChangedAt, Auditing, DraftState, PublishAt, DatePath, FileName of `limit`
// rows after skipping `offset`.
Cursor page(Database& db, const Query& query, const Value& limit, const Value& offset,
            std::source_location where = std::source_location::current());

}  // namespace orvo::store::newsroom_list
