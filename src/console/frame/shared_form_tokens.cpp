#include "console/frame/shared_form_tokens.h"

#include <thread>

#include "store/password.h"

namespace orvo::console {

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kAskAgainAfter{100};

std::int64_t now_ms() {
  return std::chrono::duration_cast<milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::int64_t ms(auto duration) {
  return std::chrono::duration_cast<milliseconds>(duration).count();
}

}  // namespace

std::string SharedFormTokens::issue(const std::string& session_id) {
  std::string token = store::random_token(16);
  const std::string session = store::secret_digest(session_id);
  const std::int64_t t = now_ms();
  pool_.with([&](store::Database& db) {
    db.transaction([&] {
      db.execute("DELETE FROM FormToken WHERE Issued < ? AND State <> 'running'",
                 {t - ms(kLifetime)});
      // Issue order within the session, for its oldest.
      const std::int64_t serial =
          db.query("SELECT coalesce(max(Serial), 0) + 1 FROM FormToken WHERE SessionDigest = ?",
                   {session})
              .field(0)
              .integer();
      db.execute(
          "INSERT INTO FormToken (SessionDigest, Token, State, NewsID, Issued, Claimed, Serial) "
          "VALUES (?, ?, 'fresh', '', ?, 0, ?)",
          {session, token, t, serial});
      // A session over its share loses its oldest tokens that no run holds.
      db.execute(
          "DELETE FROM FormToken WHERE SessionDigest = ? AND State <> 'running' AND Serial <= ?",
          {session, serial - static_cast<std::int64_t>(kPerSession)});
    });
  });
  return token;
}

FormTokens::Claimed SharedFormTokens::claim(const std::string& session_id,
                                            const std::string& token) {
  const std::string session = store::secret_digest(session_id);
  for (;;) {
    const std::int64_t t = now_ms();
    std::optional<Claimed> claimed = pool_.with([&](store::Database& db) -> std::optional<Claimed> {
      // The one statement that takes a fresh token: of two claims at once,
      // on any servers, only one changes the row.
      if (db.execute("UPDATE FormToken SET State = 'running', Claimed = ? WHERE SessionDigest = ? "
                     "AND Token = ? AND State = 'fresh' AND Issued >= ?",
                     {t, session, token, t - ms(kLifetime)}) == 1)
        return Claimed{Claim::kRun, ""};
      store::Cursor row = db.query(
          "SELECT State, NewsID, Issued, Claimed FROM FormToken WHERE SessionDigest = ? AND "
          "Token = ?",
          {session, token});
      if (row.eof() || row.field("Issued").integer() < t - ms(kLifetime))
        return Claimed{Claim::kUnknown, ""};
      const std::string state = row.field("State").text();
      if (state == "done") return Claimed{Claim::kDone, row.field("NewsID").text()};
      if (state == "running" && row.field("Claimed").integer() < t - ms(kLongestRun))
        return Claimed{Claim::kUnknown, ""};
      return std::nullopt;  // held by a run, or released just now: ask again
    });
    if (claimed) return *claimed;
    std::this_thread::sleep_for(kAskAgainAfter);
  }
}

void SharedFormTokens::settle(const std::string& session_id, const std::string& token,
                              std::string news_id) {
  pool_.with([&](store::Database& db) {
    db.execute(
        "UPDATE FormToken SET State = 'done', NewsID = ? WHERE SessionDigest = ? AND Token = ?",
        {news_id, store::secret_digest(session_id), token});
  });
}

void SharedFormTokens::release(const std::string& session_id, const std::string& token) {
  pool_.with([&](store::Database& db) {
    db.execute("UPDATE FormToken SET State = 'fresh' WHERE SessionDigest = ? AND Token = ?",
               {store::secret_digest(session_id), token});
  });
}

}  // namespace orvo::console
