// The special topics: their rows (`SpecialtyNews`) and the folders of their
// kinds (`SpecialtyCategory`), as the topic pages and records use them.
//
// `id` is a SpecialtyNewsID, `kind` a SpecialtyID. A query returns its rows as
// they come, positioned on the first (at the end when there are none); the
// caller names the columns it reads. `where` is the caller's place, so that a
// failure names it.
#pragma once

#include <source_location>

#include "store/database.h"

namespace orvo::store::topics {

using Where = std::source_location;

// SpecialtyPath, FileExt of the kind.
Cursor folder(Database& db, const Value& kind, Where where = Where::current());
// FileName
Cursor file_name(Database& db, const Value& id, Where where = Where::current());
// SpecialtyID, FileName, Title, Content
Cursor page_source(Database& db, const Value& id, Where where = Where::current());
// FileName, Content, Title
Cursor rewrite_source(Database& db, const Value& id, Where where = Where::current());
// One row when the topic exists, none otherwise.
Cursor exists(Database& db, const Value& id, Where where = Where::current());

// Inserts a topic; its one row holds the new SpecialtyNewsID.
Cursor insert(Database& db, const Value& kind, const Value& content, const Value& file_name,
              const Value& title, const Value& input_date, Where where = Where::current());
int remove(Database& db, const Value& id, Where where = Where::current());
// The topic's row, for writing.
WritableResult writable(Database& db, const Value& id, Where where = Where::current());

// SpecialtyNewsID, Title of every topic, newest first.
Cursor newest_first(Database& db, Where where = Where::current());
// One row when a kind of topic has the folder `path`, none otherwise.
Cursor kind_with_folder(Database& db, const Value& path, Where where = Where::current());

}  // namespace orvo::store::topics

// The console's statements on the topics and their kinds.
namespace orvo::store::topics {

// One row when another kind than `kind` (null for a new one) has the folder.
Cursor other_kind_with_folder(Database& db, const Value& path, const Value& kind,
                              Where where = Where::current());
// SpecialtyID, SpecialtyPath, FileExt of every kind, by ID.
Cursor all_kinds(Database& db, Where where = Where::current());
// SpecialtyID, SpecialtyPath, FileExt of the kind.
Cursor kind_row(Database& db, const Value& kind, Where where = Where::current());
// Adds a kind; its one row holds the new SpecialtyID.
Cursor insert_kind(Database& db, const Value& path, const Value& ext,
                   Where where = Where::current());
int update_kind(Database& db, const Value& path, const Value& ext, const Value& kind,
                Where where = Where::current());
// COUNT(*) of the kind's topics.
// Inside a transaction: waits for, then holds, the lock of the kind.
void lock_kind(Database& db, const Value& kind, Where where = Where::current());
Cursor count_of_kind(Database& db, const Value& kind, Where where = Where::current());
int remove_kind(Database& db, const Value& kind, Where where = Where::current());

// SpecialtyID, Title, FileName, Content
Cursor form_source(Database& db, const Value& id, Where where = Where::current());
// One row when a topic of the kind has the file name.
Cursor with_file_name(Database& db, const Value& kind, const Value& file_name,
                      Where where = Where::current());
// id (SpecialtyNewsID), Title, FileName, InputDate and articles (how many
// articles name it) of the kind's topics, newest first.
Cursor listed(Database& db, const Value& kind, Where where = Where::current());

}  // namespace orvo::store::topics
