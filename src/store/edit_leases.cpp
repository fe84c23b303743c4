#include "store/edit_leases.h"

namespace orvo::store::edit_leases {

std::int64_t hold(Database& db, const std::string& target, const std::string& user,
                  const std::string& since, std::int64_t lifetime_ms, Where where) {
  const std::string now = db.dialect().now_ms();
  db.execute("DELETE FROM EditLease WHERE Target = ? AND Until < " + now, {target}, where);
  // A lease that lapsed between the two statements keeps its old `since`:
  // it lapsed a moment ago, and the editor was open all along. Each hold
  // ends later than the last, so that a page's end names its own hold.
  return db
      .query("INSERT INTO EditLease (Target, UserName, Since, Until) VALUES (?, ?, ?, " + now +
                 " + ?) ON CONFLICT (Target, UserName) DO UPDATE SET Until = CASE WHEN "
                 "excluded.Until > EditLease.Until THEN excluded.Until ELSE EditLease.Until + 1 "
                 "END RETURNING Until",
             {target, user, since, lifetime_ms}, where)
      .field(0, where)
      .integer();
}

int end(Database& db, const std::string& target, const std::string& user,
        std::optional<std::int64_t> until, Where where) {
  if (!until)
    return db.execute("DELETE FROM EditLease WHERE Target = ? AND UserName = ?", {target, user},
                      where);
  return db.execute("DELETE FROM EditLease WHERE Target = ? AND UserName = ? AND Until = ?",
                    {target, user, *until}, where);
}

Cursor others(Database& db, const std::string& target, const std::string& user, Where where) {
  return db.query(
      "SELECT UserName, Since FROM EditLease WHERE Target = ? AND UserName <> ? AND "
      "Until > " +
          db.dialect().now_ms() + " ORDER BY Since, UserName",
      {target, user}, where);
}

}  // namespace orvo::store::edit_leases
