/*
 * Keeps the SQL of four tables as constant scripts and hands each to `create_table_when_missing`
 * with the table's name and one of its columns. The scripts use plain CREATE, which fails on a
 * table that exists, so they rely on that check. No foreign key ties the tables together, so the
 * order of the calls is free.
 */
#include "store/newsroom_tables.h"

#include "store/schema.h"

namespace orvo::store {

namespace {

// `KEY` stands for the engine's own assigned key.
constexpr const char* kDrafts = R"sql(
CREATE TABLE NewsDrafts (
  DraftID      KEY,
  State        TEXT NOT NULL DEFAULT 'draft',
  Author       TEXT NOT NULL DEFAULT '',
  CategoryID   TEXT NOT NULL DEFAULT '',
  Title        TEXT NOT NULL DEFAULT '',
  CreatedAt    TEXT NOT NULL DEFAULT '',
  ChangedAt    TEXT NOT NULL DEFAULT '',
  ChangedBy    TEXT NOT NULL DEFAULT '',
  PublishAt    TEXT NOT NULL DEFAULT '',
  ScheduledBy  TEXT NOT NULL DEFAULT '',
  ClaimedBy    TEXT NOT NULL DEFAULT '',
  ClaimedUntil BIGINT NOT NULL DEFAULT 0,
  NewsID       BIGINT NOT NULL DEFAULT 0,
  LastError    TEXT NOT NULL DEFAULT '',
  Fields       TEXT NOT NULL DEFAULT ''
);
CREATE INDEX NewsDrafts_Due ON NewsDrafts (State, PublishAt);
CREATE INDEX NewsDrafts_Author ON NewsDrafts (Author, State);
)sql";

// The unique index refuses a second row with, say, NewsID 7 and RevNo 3, and also finds one
// article's versions in order.
constexpr const char* kRevisions = R"sql(
CREATE TABLE NewsRevisions (
  RevisionID KEY,
  NewsID     BIGINT NOT NULL,
  RevNo      BIGINT NOT NULL,
  ChangedBy  TEXT NOT NULL DEFAULT '',
  ChangedAt  TEXT NOT NULL DEFAULT '',
  Title      TEXT NOT NULL DEFAULT '',
  Fields     TEXT NOT NULL DEFAULT '',
  Content    TEXT NOT NULL DEFAULT ''
);
CREATE UNIQUE INDEX NewsRevisions_Article ON NewsRevisions (NewsID, RevNo);
)sql";

// Two users at "news:7" are two rows; the key starts with `Target`, so it finds everyone at one
// target.
constexpr const char* kLeases = R"sql(
CREATE TABLE EditLease (
  Target   TEXT NOT NULL,
  UserName TEXT NOT NULL,
  Since    TEXT NOT NULL DEFAULT '',
  Until    BIGINT NOT NULL DEFAULT 0,
  PRIMARY KEY (Target, UserName)
);
)sql";

// One row per user and target: a later save has to replace the earlier row, as a second insert
// breaks the key.
constexpr const char* kAutosave = R"sql(
CREATE TABLE EditorAutosave (
  UserName TEXT NOT NULL,
  Target   TEXT NOT NULL,
  SavedAt  TEXT NOT NULL DEFAULT '',
  Fields   TEXT NOT NULL DEFAULT '',
  PRIMARY KEY (UserName, Target)
);
)sql";

}  // namespace

// A column added to a script above reaches only databases that still lack the table.
void create_newsroom_tables(Database& db) {
  create_table_when_missing(db, "NewsDrafts", "DraftID", kDrafts);
  create_table_when_missing(db, "NewsRevisions", "RevisionID", kRevisions);
  create_table_when_missing(db, "EditLease", "Target", kLeases);
  create_table_when_missing(db, "EditorAutosave", "Target", kAutosave);
}

}  // namespace orvo::store
