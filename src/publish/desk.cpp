/*
 * Gives page writers checked access to the connection, clock, language texts and settings, and
 * holds finished page records until they are stored. Records pile up through `keep_deps` and leave
 * in one batch, either to the database by `flush_deps`, at the latest in the destructor, or to the
 * caller by `take_deps`.
 */
#include "publish/desk.h"

#include <algorithm>
#include <thread>

#include "base/failure.h"
#include "base/text.h"
#include "publish/failures.h"

namespace orvo::publish {

Desk::~Desk() {
  try {
    flush_deps();
  } catch (const std::exception&) {
    // The pages stay as written; only a later change may miss them.
  }
}

void Desk::keep_deps(std::string page_key, std::vector<store::page_deps::Dep> deps) {
  kept_deps_.push_back({std::move(page_key), std::move(deps)});
}

std::vector<store::page_deps::PageRecord> Desk::take_deps() {
  std::vector<store::page_deps::PageRecord> records;
  records.swap(kept_deps_);
  return records;
}

void Desk::flush_deps_beyond(size_t count) {
  if (kept_deps_.size() >= count) flush_deps();
}

void Desk::flush_deps() {
  // Without a connection the records stay kept and nothing is thrown.
  if (kept_deps_.empty() || !db_) return;
  std::vector<store::page_deps::PageRecord> records;
  // Emptied before the write: if `replace_all` throws, this batch is gone and the destructor does
  // not try it again.
  records.swap(kept_deps_);
  store::page_deps::replace_all(db(), records);
}

store::Database& Desk::db(Where where) const {
  if (!db_)
    throw Failure(failure_number::kObjectRequired, "Object required: the database connection",
                  where);
  return **db_;
}

store::Lease Desk::another_db(Where where) const {
  // Called only for its null check, so that the failure names the caller's `where`.
  db(where);
  return db_->another(where);
}

const Clock& Desk::clock(Where where) const {
  if (!setup_.clock)
    throw Failure(failure_number::kObjectRequired, "Object required: Clock", where);
  return *setup_.clock;
}

std::string Desk::text(std::string_view key) {
  // Stays "" when the lookup fails inside `guarded`.
  std::string result;
  guarded(*this, "lang", [&] {
    const auto found = language_.text(setup_.language_file, key);
    if (key.empty()) return;
    if (!found) {
      result = "none";
      return;
    }
    result = text::replace_all(text::replace_all(*found, "[", "<"), "]", ">");
  });
  return result;
}

std::string Desk::keyword_search_url() const {
  if (settings() && !settings()->keyword_search_url.empty()) return settings()->keyword_search_url;
  return "http://" + server_name() + "/search.asp?keyword=";
}

std::vector<std::string> Desk::fetch_allow() const {
  return settings() ? settings()->fetch_allow : std::vector<std::string>{};
}

int Desk::jobs() const {
  const int asked = settings() ? settings()->jobs : 0;
  if (asked > 0) return asked;
  // `hardware_concurrency` may return 0 when the count is unknown; that becomes 1.
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace orvo::publish
