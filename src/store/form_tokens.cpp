/*
 * Small SQL steps that move a form token through its states: insert adds it as 'fresh', take makes
 * it 'running', then settle makes it 'done' or release makes it 'fresh' again. To issue a token,
 * call lock_session first, then next_serial and insert in the same transaction; without the lock
 * two issuers could read the same highest serial.
 */
#include "store/form_tokens.h"

#include "store/keyed_lock.h"

namespace orvo::store::form_tokens {

int drop_expired(Database& db, std::int64_t before, Where where) {
  return db.execute("DELETE FROM FormToken WHERE Issued < ? AND State <> 'running'", {before},
                    where);
}

void lock_session(Database& db, const std::string& session, Where where) {
  lock_key(db, "form-tokens", session, where);
}

// A session without rows gets 1: max over no rows is null, which coalesce turns into 0.
std::int64_t next_serial(Database& db, const std::string& session, Where where) {
  return db
      .query("SELECT coalesce(max(Serial), 0) + 1 FROM FormToken WHERE SessionDigest = ?",
             {session}, where)
      .field(0)
      .integer();
}

int insert(Database& db, const std::string& session, const std::string& token, std::int64_t issued,
           std::int64_t serial, Where where) {
  return db.execute(
      "INSERT INTO FormToken (SessionDigest, Token, State, NewsID, Issued, Claimed, Serial) "
      "VALUES (?, ?, 'fresh', '', ?, 0, ?)",
      {session, token, issued, serial}, where);
}

int drop_oldest(Database& db, const std::string& session, std::int64_t serial, Where where) {
  return db.execute(
      "DELETE FROM FormToken WHERE SessionDigest = ? AND State <> 'running' AND Serial <= ?",
      {session, serial}, where);
}

// The test for 'fresh' and the change to 'running' are one statement, so of two servers taking the
// same token one changes a row and the other gets 0.
int take(Database& db, const std::string& session, const std::string& token, std::int64_t at,
         std::int64_t fresh_since, Where where) {
  return db.execute(
      "UPDATE FormToken SET State = 'running', Claimed = ? WHERE SessionDigest = ? "
      "AND Token = ? AND State = 'fresh' AND Issued >= ?",
      {at, session, token, fresh_since}, where);
}

Cursor state(Database& db, const std::string& session, const std::string& token, Where where) {
  return db.query(
      "SELECT State, NewsID, Issued, Claimed FROM FormToken WHERE SessionDigest = ? AND "
      "Token = ?",
      {session, token}, where);
}

int settle(Database& db, const std::string& session, const std::string& token,
           const std::string& news_id, Where where) {
  return db.execute(
      "UPDATE FormToken SET State = 'done', NewsID = ? WHERE SessionDigest = ? AND Token = ?",
      {news_id, session, token}, where);
}

// Issued keeps its value, so a released token can be taken again only until it falls before
// `fresh_since`.
int release(Database& db, const std::string& session, const std::string& token, Where where) {
  return db.execute("UPDATE FormToken SET State = 'fresh' WHERE SessionDigest = ? AND Token = ?",
                    {session, token}, where);
}

}  // namespace orvo::store::form_tokens
