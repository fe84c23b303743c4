/*
 * Makes the shared tables and their indexes by running one SQL script on the given database. Each
 * statement says IF NOT EXISTS, so a second run adds nothing and keeps the stored rows. The script
 * runs from top to bottom, so each table stands before the indexes built on it.
 */
#include "store/shared_tables.h"

namespace orvo::store {

namespace {

// IF NOT EXISTS compares names, not columns: a column added here reaches new databases, while an
// existing table keeps its old shape. Each column is NOT NULL without a default, so an insert must
// give them all. No foreign key ties RegenSlice to RegenRun, so deleting a run leaves its slices.
constexpr const char* kSharedTables = R"sql(
CREATE TABLE IF NOT EXISTS SharedSession (
  IdDigest       TEXT NOT NULL PRIMARY KEY,
  UserName       TEXT NOT NULL,
  SessionValues  TEXT NOT NULL,
  TimeoutMinutes BIGINT NOT NULL,
  LastUse        BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS SharedSession_User ON SharedSession (UserName);
CREATE INDEX IF NOT EXISTS SharedSession_LastUse ON SharedSession (LastUse);

-- The login brake: one row per address and user name, and one per user
-- name with Address '*' for all addresses together.
CREATE TABLE IF NOT EXISTS LoginBrakeRecord (
  Address     TEXT NOT NULL,
  UserName    TEXT NOT NULL,
  Failures    INTEGER NOT NULL,
  InFlight    INTEGER NOT NULL,
  LastAttempt BIGINT NOT NULL,
  NextTry     BIGINT NOT NULL,
  PRIMARY KEY (Address, UserName)
);
CREATE INDEX IF NOT EXISTS LoginBrakeRecord_LastAttempt ON LoginBrakeRecord (LastAttempt);

-- The brake of servers before LoginBrakeRecord, by address alone; kept for
-- them while they share the database with newer ones.
CREATE TABLE IF NOT EXISTS LoginBrake (
  Address     TEXT NOT NULL PRIMARY KEY,
  Attempts    INTEGER NOT NULL,
  LastAttempt BIGINT NOT NULL,
  NextTry     BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS LoginBrake_LastAttempt ON LoginBrake (LastAttempt);

CREATE TABLE IF NOT EXISTS FormToken (
  SessionDigest TEXT NOT NULL,
  Token         TEXT NOT NULL,
  State         TEXT NOT NULL,
  NewsID        TEXT NOT NULL,
  Issued        BIGINT NOT NULL,
  Claimed       BIGINT NOT NULL,
  Serial        BIGINT NOT NULL,
  PRIMARY KEY (SessionDigest, Token)
);
CREATE INDEX IF NOT EXISTS FormToken_Issued ON FormToken (Issued);

CREATE TABLE IF NOT EXISTS RegenServer (
  ServerID TEXT NOT NULL PRIMARY KEY,
  Beat     BIGINT NOT NULL
);

CREATE TABLE IF NOT EXISTS RegenRun (
  RunID    TEXT NOT NULL PRIMARY KEY,
  Starter  TEXT NOT NULL,
  Beat     BIGINT NOT NULL,
  Snapshot TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS RegenSlice (
  RunID        TEXT NOT NULL,
  SliceNo      INTEGER NOT NULL,
  CategoryID   TEXT NOT NULL,
  FolderPath   TEXT NOT NULL,
  NewsIDs      TEXT NOT NULL,
  FirstCounter BIGINT NOT NULL,
  Total        BIGINT NOT NULL,
  State        TEXT NOT NULL,
  Owner        TEXT NOT NULL,
  LeaseUntil   BIGINT NOT NULL,
  Output       TEXT NOT NULL,
  PRIMARY KEY (RunID, SliceNo)
);
CREATE INDEX IF NOT EXISTS RegenSlice_State ON RegenSlice (State, RunID, SliceNo);
)sql";

}  // namespace

// Opens no transaction itself. SQLite's sqlite3_exec stops at the first failing statement, so
// without a transaction around the call the tables before it stay made.
void create_shared_tables(Database& db) {
  db.execute_script(kSharedTables);
}

}  // namespace orvo::store
