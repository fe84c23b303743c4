/*
 * Keeps session rows in SharedSession, looked up by digest. A session is inserted, read with find,
 * kept alive by note_use and removed by one of the drop functions. Times are in milliseconds,
 * timeouts in minutes. To change the values, a caller reads them with locked_values_of and writes
 * them with set_values inside one transaction, which it opens itself.
 */
#include "store/sessions.h"

namespace orvo::store::sessions {

namespace {

constexpr std::int64_t kMinute = 60'000;

}  // namespace

void drop_expired(Database& db, std::int64_t now) {
  // With now 10,000,000 and a timeout of 20 the limit is 10,000,000 - 20 * 60,000 = 8,800,000: a
  // LastUse of 8,799,999 goes, 8,800,000 stays.
  db.execute("DELETE FROM SharedSession WHERE LastUse < ? - TimeoutMinutes * ?", {now, kMinute});
}

void insert(Database& db, const std::string& digest, const std::string& user,
            const std::string& values, std::int64_t timeout_minutes, std::int64_t now) {
  db.execute(
      "INSERT INTO SharedSession (IdDigest, UserName, SessionValues, TimeoutMinutes, LastUse) "
      "VALUES (?, ?, ?, ?, ?)",
      {digest, user, values, timeout_minutes, now});
}

std::optional<Row> find(Database& db, const std::string& digest) {
  // The cursor is closed on return, before the caller writes: a write from a
  // connection that still reads would fail at once when another wrote since.
  Cursor row = db.query("SELECT SessionValues, TimeoutMinutes, LastUse, " + db.dialect().now_ms() +
                            " AS DbNow FROM SharedSession WHERE IdDigest = ?",
                        {digest});
  // An expired row is returned too; DbNow, read in the same statement, lets the caller judge its
  // age by the database's clock.
  if (row.eof()) return std::nullopt;
  return Row{row.field("SessionValues").text(), row.field("TimeoutMinutes").integer(),
             row.field("LastUse").integer(), row.field("DbNow").integer()};
}

void drop_unused_since(Database& db, const std::string& digest, std::int64_t last_use) {
  // A later use noted since the caller read last_use changes LastUse, so the row no longer matches
  // and stays.
  db.execute("DELETE FROM SharedSession WHERE IdDigest = ? AND LastUse = ?", {digest, last_use});
}

void note_use(Database& db, const std::string& digest, std::int64_t now) {
  // LastUse only moves forward here: a late write of 4000 over 5000 matches no row.
  db.execute("UPDATE SharedSession SET LastUse = ? WHERE IdDigest = ? AND LastUse < ?",
             {now, digest, now});
}

void set_timeout(Database& db, const std::string& digest, std::int64_t minutes) {
  db.execute("UPDATE SharedSession SET TimeoutMinutes = ? WHERE IdDigest = ?", {minutes, digest});
}

void drop(Database& db, const std::string& digest) {
  db.execute("DELETE FROM SharedSession WHERE IdDigest = ?", {digest});
}

void drop_user(Database& db, const std::string& user, const std::string& except_digest) {
  db.execute("DELETE FROM SharedSession WHERE UserName = ? AND IdDigest <> ?",
             {user, except_digest});
}

std::optional<std::string> values_of(Database& db, const std::string& digest) {
  Cursor row = db.query("SELECT SessionValues FROM SharedSession WHERE IdDigest = ?", {digest});
  if (row.eof()) return std::nullopt;
  return row.field(0).text();
}

std::optional<std::string> locked_values_of(Database& db, const std::string& digest) {
  // FOR UPDATE holds the row until the transaction ends, so a second writer waits. SQLite has no
  // such clause; there the caller's transaction has to keep other writers out.
  const bool rows_lock = db.dialect().kind() == EngineKind::kPostgres;
  Cursor row = db.query(std::string("SELECT SessionValues FROM SharedSession WHERE IdDigest = ?") +
                            (rows_lock ? " FOR UPDATE" : ""),
                        {digest});
  if (row.eof()) return std::nullopt;
  return row.field(0).text();
}

void set_values(Database& db, const std::string& digest, const std::string& values,
                const std::string& user) {
  // UserName is written with the values, so drop_user finds the session under its present user.
  db.execute("UPDATE SharedSession SET SessionValues = ?, UserName = ? WHERE IdDigest = ?",
             {values, user, digest});
}

}  // namespace orvo::store::sessions
