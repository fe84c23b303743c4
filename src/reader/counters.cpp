#include "reader/counters.h"

#include <optional>

#include "base/text.h"
#include "store/counts.h"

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

}  // namespace

host::SiteAnswer click_count(ScriptRun& run, RecentVisits& visits) {
  const auto id = news_id_of(run);
  if (!id) return script_of(std::nullopt);
  store::Database& db = run.db();
  // Checked before a visit is remembered; the update checks it again.
  if (!store::approved_clicks(db, *id)) return script_of(std::nullopt);
  // Only a GET counts: a HEAD or a "Show" asks what the count is.
  const bool count = run.request().method == "GET" && run.fields().value("action") != "Show" &&
                     (!store::clicks_once_a_minute(db) ||
                      visits.first_in_minute(run.address(), *id, RecentVisits::Clock::now()));
  if (!count) return script_of(store::approved_clicks(db, *id));
  std::optional<long long> now;
  // One step that adds and reads back, so concurrent views each see their own count.
  db.transaction([&] {
    if (store::add_click(db, *id)) now = store::approved_clicks(db, *id);
  });
  return script_of(now);
}

host::SiteAnswer review_count(ScriptRun& run) {
  const auto id = news_id_of(run);
  return script_of(id ? store::review_count(run.db(), *id) : std::nullopt);
}

}  // namespace orvo::reader
