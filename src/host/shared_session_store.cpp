/*
 * Carries out session calls as statements on pooled connections, turning each id into its digest
 * before it reaches the table. The values travel as one packed text, so changing one of them means
 * reading, unpacking, repacking and writing them all. The user name is also handed over beside
 * that text, which lets `erase_user` work by name without unpacking anything.
 */
#include "host/shared_session_store.h"

#include "base/packed_text.h"
#include "store/db_clock.h"
#include "store/password.h"
#include "store/sessions.h"

namespace orvo::host {

namespace {

constexpr std::int64_t kMinute = 60'000;
namespace sessions = store::sessions;
// A use younger than this is not written back.
constexpr std::int64_t kUseWrittenAfter = 5'000;

std::string packed(const SessionValues& values) {
  std::vector<std::string> texts;
  for (const auto& [name, value] : values) {
    texts.push_back(name);
    texts.push_back(value);
  }
  return text::pack(texts);
}

// Reverses `packed`, where names and values alternate; the bound `i + 1` leaves out a last name
// that has no value.
SessionValues unpacked(std::string_view text) {
  const std::vector<std::string> texts = text::unpack(text);
  SessionValues values;
  for (size_t i = 0; i + 1 < texts.size(); i += 2) values[texts[i]] = texts[i + 1];
  return values;
}

std::string user_of(const SessionValues& values) {
  const auto found = values.find("UserName");
  return found == values.end() ? "" : found->second;
}

}  // namespace

std::int64_t SharedSessionStore::now(store::Database& db) const {
  return now_ ? *now_ : store::database_now_ms(db);
}

std::string SharedSessionStore::create(SessionValues values, long timeout_minutes) {
  std::string id = store::random_token(32);
  pool_.with([&](store::Database& db) {
    const std::int64_t t = now(db);
    // Timed-out rows are cleared at each creation, since `find` removes just the one it was asked
    // for.
    sessions::drop_expired(db, t);
    sessions::insert(db, store::secret_digest(id), user_of(values), packed(values),
                     static_cast<std::int64_t>(timeout_minutes), t);
  });
  // The caller gets the id itself, which cannot be read back from the stored digest.
  return id;
}

std::optional<SessionValues> SharedSessionStore::find(const std::string& id) {
  const std::string digest = store::secret_digest(id);
  return pool_.with([&](store::Database& db) -> std::optional<SessionValues> {
    const std::optional<sessions::Row> row = sessions::find(db, digest);
    if (!row) return std::nullopt;
    // Read with the row: no second statement on every request.
    const std::int64_t t = now_ ? *now_ : row->now;
    // Times are in milliseconds, the time-out in minutes: with 20 minutes, a session idle for
    // 1,200,000 ms still lives and one idle a millisecond longer has ended.
    if (t - row->last_use > row->timeout_minutes * kMinute) {
      // Only this timed-out row: another server may have used it just now.
      sessions::drop_unused_since(db, digest, row->last_use);
      return std::nullopt;
    }
    // A use 4,999 ms after the stored one leaves the row alone; at 5,000 ms the new time is
    // written.
    if (t - row->last_use >= kUseWrittenAfter) sessions::note_use(db, digest, t);
    return unpacked(row->values);
  });
}

void SharedSessionStore::set_timeout(const std::string& id, long minutes) {
  pool_.with([&](store::Database& db) {
    sessions::set_timeout(db, store::secret_digest(id), static_cast<std::int64_t>(minutes));
  });
}

void SharedSessionStore::erase(const std::string& id) {
  pool_.with([&](store::Database& db) { sessions::drop(db, store::secret_digest(id)); });
}

void SharedSessionStore::erase_user(const std::string& name, const std::string& except_id) {
  pool_.with(
      [&](store::Database& db) { sessions::drop_user(db, name, store::secret_digest(except_id)); });
}

void SharedSessionStore::set_value(const std::string& id, const std::string& name,
                                   const std::string& value) {
  const std::string digest = store::secret_digest(id);
  pool_.with([&](store::Database& db) {
    // Read with the row locked and written in one transaction, so a value
    // set at once on another server is not lost.
    db.transaction([&] {
      const std::optional<std::string> stored = sessions::locked_values_of(db, digest);
      // A session that has ended meanwhile is not made anew.
      if (!stored) return;
      SessionValues values = unpacked(*stored);
      values[name] = value;
      // The user is worked out again, so it stays in step when the value changed is `UserName`.
      sessions::set_values(db, digest, packed(values), user_of(values));
    });
  });
}

}  // namespace orvo::host
