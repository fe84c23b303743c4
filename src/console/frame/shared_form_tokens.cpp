#include "console/frame/shared_form_tokens.h"

#include <thread>

#include "store/db_clock.h"
#include "store/form_tokens.h"
#include "store/password.h"

namespace orvo::console {

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kAskAgainAfter{100};

std::int64_t ms(auto duration) {
  return std::chrono::duration_cast<milliseconds>(duration).count();
}

}  // namespace

std::string SharedFormTokens::issue(const std::string& session_id) {
  std::string token = store::random_token(16);
  const std::string session = store::secret_digest(session_id);
  pool_.with([&](store::Database& db) {
    // The database's clock: the token's age is judged on other servers too.
    const std::int64_t t = store::database_now_ms(db);
    // On its own: it removes other sessions' rows, whose locks this
    // session's issue must not wait for nor hold.
    store::form_tokens::drop_expired(db, t - ms(kLifetime));
    db.transaction([&] {
      // Issue order within the session, for its oldest: two issues at once
      // for one session would read the same highest serial.
      store::form_tokens::lock_session(db, session);
      const std::int64_t serial = store::form_tokens::next_serial(db, session);
      store::form_tokens::insert(db, session, token, t, serial);
      // A session over its share loses its oldest tokens that no run holds.
      store::form_tokens::drop_oldest(db, session, serial - static_cast<std::int64_t>(kPerSession));
    });
  });
  return token;
}

FormTokens::Claimed SharedFormTokens::claim(const std::string& session_id,
                                            const std::string& token) {
  const std::string session = store::secret_digest(session_id);
  for (;;) {
    std::optional<Claimed> claimed = pool_.with([&](store::Database& db) -> std::optional<Claimed> {
      const std::int64_t t = store::database_now_ms(db);
      // The one statement that takes a fresh token: of two claims at once,
      // on any servers, only one changes the row.
      if (store::form_tokens::take(db, session, token, t, t - ms(kLifetime)) == 1)
        return Claimed{Claim::kRun, ""};
      store::Cursor row = store::form_tokens::state(db, session, token);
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
    store::form_tokens::settle(db, store::secret_digest(session_id), token, news_id);
  });
}

void SharedFormTokens::release(const std::string& session_id, const std::string& token) {
  pool_.with([&](store::Database& db) {
    store::form_tokens::release(db, store::secret_digest(session_id), token);
  });
}

}  // namespace orvo::console
