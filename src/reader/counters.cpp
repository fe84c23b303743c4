#include "reader/counters.h"

#include <optional>

#include "base/text.h"

namespace orvo::reader {

namespace {

host::SiteAnswer script_of(const std::optional<long long>& number) {
  host::SiteAnswer answer;
  answer.content_type = "text/javascript; charset=utf-8";
  if (number) answer.body = "document.write(\"" + std::to_string(*number) + "\");\n";
  answer.headers.emplace_back("X-Content-Type-Options", "nosniff");
  answer.headers.emplace_back("Pragma", "no-cache");
  answer.headers.emplace_back("Expires", "0");
  return answer;
}

std::optional<long long> news_id_of(const ScriptRun& run) {
  const auto id = text::parse_integer(run.fields().value("NewsID"));
  if (!id || *id < 1) return std::nullopt;
  return id;
}

bool clicks_once_a_minute(store::Database& db) {
  store::Cursor config = db.query("SELECT ClickOnce FROM Config LIMIT 1");
  return !config.eof() && config.field(0).truth();
}

// Readers see approved articles only: an unapproved one counts and shows as
// one that does not exist.
std::optional<long long> clicks(store::Database& db, long long id) {
  store::Cursor row = db.query("SELECT Click FROM News WHERE NewsID = ? AND Auditing <> 0", {id});
  if (row.eof()) return std::nullopt;
  return row.field(0).integer();
}

}  // namespace

host::SiteAnswer click_count(ScriptRun& run, RecentVisits& visits) {
  const auto id = news_id_of(run);
  if (!id) return script_of(std::nullopt);
  store::Database& db = run.db();
  // Checked before a visit is remembered; the update checks it again.
  if (!clicks(db, *id)) return script_of(std::nullopt);
  // Only a GET counts: a HEAD or a "Show" asks what the count is.
  const bool count = run.request().method == "GET" && run.fields().value("action") != "Show" &&
                     (!clicks_once_a_minute(db) ||
                      visits.first_in_minute(run.address(), *id, RecentVisits::Clock::now()));
  if (!count) return script_of(clicks(db, *id));
  std::optional<long long> now;
  // One step that adds and reads back, so concurrent views each see their own count.
  db.transaction([&] {
    if (db.execute("UPDATE News SET Click = coalesce(Click, 0) + 1 WHERE NewsID = ? AND "
                   "Auditing <> 0",
                   {*id}) > 0)
      now = clicks(db, *id);
  });
  return script_of(now);
}

host::SiteAnswer review_count(ScriptRun& run) {
  const auto id = news_id_of(run);
  if (!id || run.db().query("SELECT 1 FROM News WHERE NewsID = ?", {*id}).eof())
    return script_of(std::nullopt);
  return script_of(run.db()
                       .query("SELECT count(*) FROM Review WHERE NewsID = ? AND Auditing <> 0",
                              {std::to_string(*id)})
                       .field(0)
                       .integer());
}

}  // namespace orvo::reader
