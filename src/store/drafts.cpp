/*
 * Keeps drafts as rows whose State column steers everything: a draft is created, edited, moved
 * between states or scheduled, then claimed when due and finally marked published. Reads share one
 * column list and one row mapper. Writes are single UPDATE or DELETE statements that carry their
 * own condition, so the returned row count tells whether the draft was still in a state that
 * allowed them. A publisher calls claim_due first, and then either mark_published, which also
 * clears the claim, or release.
 */
#include "store/drafts.h"

namespace orvo::store::drafts {

namespace {

// The trailing space lets callers append their WHERE directly. draft_of reads these columns by
// name, so a new Draft field needs its column here as well as its line there.
constexpr const char* kColumns =
    "SELECT DraftID, State, Author, CategoryID, Title, CreatedAt, ChangedAt, ChangedBy, "
    "PublishAt, ScheduledBy, NewsID, LastError, Fields FROM NewsDrafts ";

Draft draft_of(const Cursor& c) {
  Draft d;
  d.id = c.field("DraftID").integer();
  d.state = c.field("State").text();
  d.author = c.field("Author").text();
  d.chain = c.field("CategoryID").text();
  d.title = c.field("Title").text();
  d.created_at = c.field("CreatedAt").text();
  d.changed_at = c.field("ChangedAt").text();
  d.changed_by = c.field("ChangedBy").text();
  d.publish_at = c.field("PublishAt").text();
  d.scheduled_by = c.field("ScheduledBy").text();
  d.news_id = c.field("NewsID").integer();
  d.last_error = c.field("LastError").text();
  d.fields = c.field("Fields").text();
  return d;
}

// The cursor already stands on its first row, so the end is tested before each read; no rows give
// an empty vector.
std::vector<Draft> all_of(Cursor c) {
  std::vector<Draft> found;
  for (; !c.eof(); c.next()) found.push_back(draft_of(c));
  return found;
}

// Due, and free to take: nobody holds it, or its holder's time ran out.
constexpr const char* kDueAndFree =
    "State = 'scheduled' AND PublishAt <> '' AND PublishAt <= ? AND (ClaimedBy = '' OR "
    "ClaimedUntil < ";

}  // namespace

// RETURNING hands back the new key from the insert itself. `by` and `at` are each bound twice: a
// new draft's author is also its last changer, and both its times are equal.
std::int64_t create(Database& db, const Content& content, const std::string& by,
                    const std::string& at, Where where) {
  return db
      .query(
          "INSERT INTO NewsDrafts (State, Author, CategoryID, Title, CreatedAt, ChangedAt, "
          "ChangedBy, Fields) VALUES ('draft', ?, ?, ?, ?, ?, ?, ?) RETURNING DraftID",
          {by, content.chain, content.title, at, at, by, content.fields}, where)
      .field(0, where)
      .integer(where);
}

std::optional<Draft> find(Database& db, std::int64_t id, Where where) {
  Cursor c = db.query(std::string(kColumns) + "WHERE DraftID = ?", {id}, where);
  if (c.eof()) return std::nullopt;
  return draft_of(c);
}

// PublishAt, ScheduledBy and the claim are not touched, so an edited scheduled draft still comes
// due at its old time.
int change(Database& db, std::int64_t id, const Content& content, const std::string& by,
           const std::string& at, Where where) {
  return db.execute(
      "UPDATE NewsDrafts SET CategoryID = ?, Title = ?, Fields = ?, ChangedBy = ?, ChangedAt = ? "
      "WHERE DraftID = ? AND State <> 'published'",
      {content.chain, content.title, content.fields, by, at, id}, where);
}

// Clearing ClaimedBy matters beyond tidiness: a release by the former holder then matches no row
// and cannot overwrite the new state.
int set_state(Database& db, std::int64_t id, const std::string& state, const std::string& by,
              const std::string& at, Where where) {
  return db.execute(
      "UPDATE NewsDrafts SET State = ?, PublishAt = '', ScheduledBy = '', ClaimedBy = '', "
      "ClaimedUntil = 0, LastError = '', ChangedBy = ?, ChangedAt = ? WHERE DraftID = ? AND "
      "State <> 'published'",
      {state, by, at, id}, where);
}

// `by` is bound twice, as ScheduledBy and as ChangedBy; a later edit replaces only the latter.
int schedule(Database& db, std::int64_t id, const std::string& publish_at, const std::string& by,
             const std::string& at, Where where) {
  return db.execute(
      "UPDATE NewsDrafts SET State = 'scheduled', PublishAt = ?, ScheduledBy = ?, ClaimedBy = '', "
      "ClaimedUntil = 0, LastError = '', ChangedBy = ?, ChangedAt = ? WHERE DraftID = ? AND "
      "State <> 'published'",
      {publish_at, by, by, at, id}, where);
}

int remove(Database& db, std::int64_t id, Where where) {
  return db.execute("DELETE FROM NewsDrafts WHERE DraftID = ? AND State <> 'published'", {id},
                    where);
}

// ChangedAt holds whole seconds, so DraftID settles the order of drafts changed in the same
// second.
std::vector<Draft> of_author(Database& db, const std::string& author, Where where) {
  return all_of(db.query(std::string(kColumns) +
                             "WHERE Author = ? AND State <> 'published' ORDER BY ChangedAt DESC, "
                             "DraftID DESC",
                         {author}, where));
}

std::vector<Draft> in_state(Database& db, const std::string& state, Where where) {
  return all_of(
      db.query(std::string(kColumns) + "WHERE State = ? ORDER BY ChangedAt DESC, DraftID DESC",
               {state}, where));
}

// `owner` must not be empty, since an empty ClaimedBy means unclaimed. With the clock at 1000000
// and a lease of 60000, ClaimedUntil becomes 1060000, and others can take the draft from 1060001
// on.
std::optional<std::int64_t> claim_due(Database& db, const std::string& now,
                                      const std::string& owner, std::int64_t lease_ms,
                                      Where where) {
  const std::string clock = db.dialect().now_ms();
  // The look and the take are two steps: another server may take the draft
  // in between, which the take's own condition finds (0 rows), and the next
  // due one is looked for.
  for (int tries = 0; tries < 8; ++tries) {
    // The parenthesis closed after the clock is the one kDueAndFree opens. PublishAt compares as
    // text, which is also time order for its fixed format.
    Cursor due = db.query("SELECT DraftID FROM NewsDrafts WHERE " + std::string(kDueAndFree) +
                              clock + ") ORDER BY PublishAt, DraftID LIMIT 1",
                          {now}, where);
    if (due.eof()) return std::nullopt;
    const std::int64_t id = due.field(0, where).integer(where);
    // If two servers both saw draft 7, the first update moves ClaimedUntil ahead, so the second
    // changes 0 rows and looks again.
    if (db.execute("UPDATE NewsDrafts SET ClaimedBy = ?, ClaimedUntil = " + clock +
                       " + ? WHERE DraftID = ? AND " + kDueAndFree + clock + ")",
                   {owner, lease_ms, id, now}, where) == 1)
      return id;
  }
  // Eight lost races also end with none; whatever is still due waits for the next call.
  return std::nullopt;
}

// Both forms match on ClaimedBy, so a holder whose lapsed claim was taken over by another owner
// changes nothing.
int release(Database& db, std::int64_t id, const std::string& owner,
            const std::optional<std::string>& error, Where where) {
  if (!error)
    return db.execute(
        "UPDATE NewsDrafts SET ClaimedBy = '', ClaimedUntil = 0 WHERE DraftID = ? AND ClaimedBy "
        "= ?",
        {id, owner}, where);
  // Still held by `owner` and scheduled: a change meanwhile (a new time, a
  // publish by hand) took the claim away, and is not undone here.
  return db.execute(
      "UPDATE NewsDrafts SET State = 'draft', LastError = ?, PublishAt = '', ClaimedBy = '', "
      "ClaimedUntil = 0 WHERE DraftID = ? AND ClaimedBy = ? AND State = 'scheduled'",
      {*error, id, owner}, where);
}

bool mark_published(Database& db, std::int64_t id, std::int64_t news_id, Where where) {
  // One statement decides: of two publishes of one draft (two servers, a
  // second click) only the first finds it unpublished. The row stays as
  // that mark; its text is the article's now and goes.
  return db.execute(
             "UPDATE NewsDrafts SET State = 'published', NewsID = ?, ClaimedBy = '', "
             "ClaimedUntil = 0, LastError = '', Fields = '' WHERE DraftID = ? AND "
             "State <> 'published'",
             {news_id, id}, where) == 1;
}

}  // namespace orvo::store::drafts
