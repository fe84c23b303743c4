/*
 * Carries out the session operations as SQL on one table, holding no session in the process
 * itself. A row is found by the digest of its id; the values travel as one packed text, with the
 * user name copied into a column of its own so that erase_user can match it in SQL. Idle time is
 * counted in milliseconds of the system clock, because servers compare stamps that other servers
 * wrote, which a steady clock would not allow.
 */
#include "host/shared_session_store.h"

#include <chrono>

#include "base/packed_text.h"
#include "store/password.h"

namespace orvo::host {

namespace {

constexpr std::int64_t kMinute = 60'000;
// A use younger than this is not written back.
constexpr std::int64_t kUseWrittenAfter = 5'000;

// Names and values alternate in one flat list, so A=1 and B=2 become A, 1, B, 2; unpacked relies
// on this order.
std::string packed(const SessionValues& values) {
  std::vector<std::string> texts;
  for (const auto& [name, value] : values) {
    texts.push_back(name);
    texts.push_back(value);
  }
  return text::pack(texts);
}

SessionValues unpacked(std::string_view text) {
  const std::vector<std::string> texts = text::unpack(text);
  SessionValues values;
  // The bound i + 1 drops a last name that has no value instead of reading past the end; an empty
  // list gives no values.
  for (size_t i = 0; i + 1 < texts.size(); i += 2) values[texts[i]] = texts[i + 1];
  return values;
}

std::string user_of(const SessionValues& values) {
  const auto found = values.find("UserName");
  return found == values.end() ? "" : found->second;
}

}  // namespace

std::int64_t SharedSessionStore::now() const {
  if (now_) return *now_;
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string SharedSessionStore::create(SessionValues values, long timeout_minutes) {
  std::string id = store::random_token(32);
  const std::int64_t t = now();
  pool_.with([&](store::Database& db) {
    // The same strict limit as in find, worked out per row: with 20 minutes, a row goes once its
    // last use is more than 1,200,000 ms before t.
    db.execute("DELETE FROM SharedSession WHERE LastUse < ? - TimeoutMinutes * ?", {t, kMinute});
    db.execute(
        "INSERT INTO SharedSession (IdDigest, UserName, SessionValues, TimeoutMinutes, LastUse) "
        "VALUES (?, ?, ?, ?, ?)",
        {store::secret_digest(id), user_of(values), packed(values),
         static_cast<std::int64_t>(timeout_minutes), t});
  });
  return id;
}

std::optional<SessionValues> SharedSessionStore::find(const std::string& id) {
  const std::string digest = store::secret_digest(id);
  const std::int64_t t = now();
  return pool_.with([&](store::Database& db) -> std::optional<SessionValues> {
    std::int64_t last_use = 0, timeout = 0;
    SessionValues values;
    {
      // Closed before the writes below: a write from a connection that still
      // reads would fail at once, instead of waiting, when another wrote since.
      store::Cursor row = db.query(
          "SELECT SessionValues, TimeoutMinutes, LastUse FROM SharedSession WHERE IdDigest = ?",
          {digest});
      if (row.eof()) return std::nullopt;
      last_use = row.field("LastUse").integer();
      timeout = row.field("TimeoutMinutes").integer();
      values = unpacked(row.field("SessionValues").text());
    }
    if (t - last_use > timeout * kMinute) {
      // Only this timed-out row: another server may have used it just now.
      db.execute("DELETE FROM SharedSession WHERE IdDigest = ? AND LastUse = ?",
                 {digest, last_use});
      return std::nullopt;
    }
    // A use 4,999 ms after the stored one writes nothing, one at 5,000 ms does. The LastUse
    // condition keeps a slower request with an earlier t from moving the stamp back.
    if (t - last_use >= kUseWrittenAfter)
      db.execute("UPDATE SharedSession SET LastUse = ? WHERE IdDigest = ? AND LastUse < ?",
                 {t, digest, t});
    return values;
  });
}

void SharedSessionStore::set_timeout(const std::string& id, long minutes) {
  pool_.with([&](store::Database& db) {
    db.execute("UPDATE SharedSession SET TimeoutMinutes = ? WHERE IdDigest = ?",
               {static_cast<std::int64_t>(minutes), store::secret_digest(id)});
  });
}

void SharedSessionStore::erase(const std::string& id) {
  pool_.with([&](store::Database& db) {
    db.execute("DELETE FROM SharedSession WHERE IdDigest = ?", {store::secret_digest(id)});
  });
}

void SharedSessionStore::erase_user(const std::string& name, const std::string& except_id) {
  pool_.with([&](store::Database& db) {
    // The id to spare is digested first, since the column it is compared with holds digests.
    db.execute("DELETE FROM SharedSession WHERE UserName = ? AND IdDigest <> ?",
               {name, store::secret_digest(except_id)});
  });
}

void SharedSessionStore::set_value(const std::string& id, const std::string& name,
                                   const std::string& value) {
  const std::string digest = store::secret_digest(id);
  pool_.with([&](store::Database& db) {
    // Read and written in one transaction, so a value set at once on
    // another server is not lost.
    db.transaction([&] {
      store::Cursor row =
          db.query("SELECT SessionValues FROM SharedSession WHERE IdDigest = ?", {digest});
      if (row.eof()) return;
      SessionValues values = unpacked(row.field(0).text());
      values[name] = value;
      // UserName is written again with the values because `name` may be "UserName" itself; with a
      // stale column, erase_user would miss this session or end it for the wrong user.
      db.execute("UPDATE SharedSession SET SessionValues = ?, UserName = ? WHERE IdDigest = ?",
                 {packed(values), user_of(values), digest});
    });
  });
}

}  // namespace orvo::host
