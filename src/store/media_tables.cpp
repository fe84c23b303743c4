/*
 * Creates the two tables behind the media library, one for pictures and one linking them to
 * articles, each only when missing.
 */
#include "store/media_tables.h"

#include "store/schema.h"

namespace orvo::store {

namespace {

// The unique index on FileName is what the `ON CONFLICT (FileName)` of `media::add` needs.
constexpr const char* kMedia = R"sql(
CREATE TABLE Media (
  MediaID    KEY,
  Path       TEXT NOT NULL,
  FileName   TEXT NOT NULL,
  Width      BIGINT NOT NULL DEFAULT 0,
  Height     BIGINT NOT NULL DEFAULT 0,
  Bytes      BIGINT NOT NULL DEFAULT 0,
  Format     TEXT NOT NULL DEFAULT '',
  Widths     TEXT NOT NULL DEFAULT '',
  UploadedBy TEXT NOT NULL DEFAULT '',
  UploadedAt TEXT NOT NULL DEFAULT '',
  Alt        TEXT NOT NULL DEFAULT '',
  Origin     TEXT NOT NULL DEFAULT 'upload',
  SourceUrl  TEXT NOT NULL DEFAULT ''
);
CREATE UNIQUE INDEX Media_FileName ON Media (FileName);
)sql";

// The primary key holds each pair once and serves lookups by picture; the index on NewsID serves
// the deletes by article.
constexpr const char* kUses = R"sql(
CREATE TABLE MediaUse (
  MediaID BIGINT NOT NULL,
  NewsID  BIGINT NOT NULL,
  PRIMARY KEY (MediaID, NewsID)
);
CREATE INDEX MediaUse_News ON MediaUse (NewsID);
)sql";

}  // namespace

void create_media_tables(Database& db) {
  create_table_when_missing(db, "Media", "MediaID", kMedia);
  create_table_when_missing(db, "MediaUse", "NewsID", kUses);
}

}  // namespace orvo::store
