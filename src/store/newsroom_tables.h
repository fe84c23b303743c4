// The tables of the newsroom's work before and around publishing: drafts
// (also submitted and scheduled ones), the kept versions of articles, who
// has an article open, and the editor's unsaved text.
//
//   NewsDrafts     one row per article not yet published. `State` is "draft",
//                  "review" (submitted for review), "scheduled" (published by
//                  the server at `PublishAt`, server local time) or
//                  "published" (it became the article `NewsID`). `Fields`
//                  holds the editor's form, urlencoded as the browser sends
//                  it; `Title`, `CategoryID` and `Author` repeat what lists
//                  show. `ClaimedBy`/`ClaimedUntil` (ms, database clock) mark
//                  a server publishing it.
//   NewsRevisions  the versions an article had before each change: `RevNo`
//                  counts from 1 per article; `ChangedBy`/`ChangedAt` made
//                  that version; `Fields` holds its other columns urlencoded.
//   EditLease      who has which article open in the editor (`Target` "news:N"
//                  or "draft:K"), since when, until when (ms, database clock).
//   EditorAutosave the editor's text as it was last typed, per user and target
//                  ("new", "news:N", "draft:K"), urlencoded.
//
// `News.ChangedBy` and `News.ChangedAt` name the last change of an article,
// `Config.RevisionKeep` how many versions are kept per article.
#pragma once

#include "store/database.h"

namespace orvo::store {

// Makes the tables and their indexes that are missing; leaves the rest.
void create_newsroom_tables(Database& db);

}  // namespace orvo::store
