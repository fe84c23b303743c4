/*
 * Copies an article's current `News` row into `NewsRevisions`, and reads or trims those copies.
 * keep_current packs the kept columns into one urlencoded text and numbers the copy one above the
 * article's highest RevNo. prune counts back from that same highest number, so the two must agree
 * on numbering without gaps.
 */
#include "store/revisions.h"

#include "base/escape.h"
#include "base/text.h"

namespace orvo::store::revisions {

namespace {

constexpr std::int64_t kDefaultKeep = 50;

// The kept columns' names, in the order of `kKeptColumns`: the engine may
// give them back in another letter case.
std::vector<std::string> kept_names() {
  std::vector<std::string> names;
  for (const std::string& name : text::split(kKeptColumns, ','))
    names.emplace_back(text::trim(name));
  return names;
}

}  // namespace

std::int64_t keep_current(Database& db, std::int64_t id, Where where) {
  Cursor row = db.query(std::string("SELECT Title, Content, ChangedBy, ChangedAt, ") +
                            kKeptColumns + " FROM News WHERE NewsID = ?",
                        {id}, where);
  if (row.eof()) return 0;
  const std::vector<std::string> names = kept_names();
  std::string fields;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) fields += '&';
    // The four columns named first in the SELECT take positions 0 to 3, so kept column i stands at
    // i + 4: CategoryID at 4, sTitle at 5.
    fields += text::encode_url_component(names[i]) + "=" +
              text::encode_url_component(row.field(static_cast<int>(i) + 4, where).text());
  }
  const std::string changed_by = row.field("ChangedBy", where).text();
  const std::string changed_at = row.field("ChangedAt", where).text();
  // An article no change has touched since this column came was made by its writer.
  const bool never_changed = changed_by.empty() && changed_at.empty();
  // InputUser and InputDate are found in this row only because `kKeptColumns` names them. With no
  // versions yet, coalesce turns the null max into 0 and the first RevNo is 1.
  return db
      .query(
          "INSERT INTO NewsRevisions (NewsID, RevNo, ChangedBy, ChangedAt, Title, Fields, Content) "
          "VALUES (?, (SELECT coalesce(max(RevNo), 0) + 1 FROM NewsRevisions WHERE NewsID = ?), "
          "?, ?, ?, ?, ?) RETURNING RevNo",
          {id, id, never_changed ? row.field("InputUser", where).text() : changed_by,
           never_changed ? row.field("InputDate", where).text() : changed_at,
           row.field("Title", where).text(), fields, row.field("Content", where).text()},
          where)
      .field(0, where)
      .integer();
}

int prune(Database& db, std::int64_t id, std::int64_t keep, Where where) {
  if (keep < 0) keep = 0;
  // With versions 1 to 7 and keep 3, the bound is 7 - 3 = 4 and 1 to 4 go. Without versions the
  // bound is null and no row matches.
  return db.execute(
      "DELETE FROM NewsRevisions WHERE NewsID = ? AND RevNo <= "
      "(SELECT max(RevNo) FROM NewsRevisions WHERE NewsID = ?) - ?",
      {id, id, keep}, where);
}

std::int64_t keep_setting(Database& db, Where where) {
  Cursor c = db.query("SELECT RevisionKeep FROM Config", {}, where);
  // A stored 0 is not unset: it is returned as it is, and prune then keeps none.
  if (c.eof() || c.field(0, where).is_null()) return kDefaultKeep;
  return c.field(0, where).integer();
}

Cursor newest_first(Database& db, std::int64_t id, Where where) {
  return db.query(
      "SELECT RevNo, ChangedBy, ChangedAt, Title, Content, Fields FROM NewsRevisions "
      "WHERE NewsID = ? ORDER BY RevNo DESC",
      {id}, where);
}

Cursor one(Database& db, std::int64_t id, std::int64_t rev_no, Where where) {
  return db.query(
      "SELECT RevNo, ChangedBy, ChangedAt, Title, Content, Fields FROM NewsRevisions "
      "WHERE NewsID = ? AND RevNo = ?",
      {id, rev_no}, where);
}

}  // namespace orvo::store::revisions
