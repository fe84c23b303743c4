// Who has which article or draft open in the editor (`EditLease`): a lease
// per target and user, kept alive by the editor's heartbeats and lapsing
// when they stop. It locks nothing: others see who else is editing.
//
// `target` is "news:N" or "draft:K"; `since` the server's local time text
// when the user opened it; lifetimes and ends are on the database's clock
// (store/db_clock.h), so that servers with clocks apart agree. `where` is the
// caller's place, so that a failure names it.
#pragma once

#include <cstdint>
#include <optional>
#include <source_location>
#include <string>

#include "store/database.h"

namespace orvo::store::edit_leases {

using Where = std::source_location;

// Holds the user's lease of `target` for `lifetime_ms` from now: a live one
// is prolonged and keeps its `since`, a lapsed or missing one starts anew at
// `since`. Lapsed leases of the target go. Returns the lease's new end.
std::int64_t hold(Database& db, const std::string& target, const std::string& user,
                  const std::string& since, std::int64_t lifetime_ms,
                  Where where = Where::current());

// Ends the user's lease of `target` if it still ends at `until` (what the
// page that leaves set last: a page opened since holds it on), or whatever
// its end without one; 1 when one went.
int end(Database& db, const std::string& target, const std::string& user,
        std::optional<std::int64_t> until, Where where = Where::current());

// UserName, Since of the live leases of `target` held by others than
// `user`, the longest held first.
Cursor others(Database& db, const std::string& target, const std::string& user,
              Where where = Where::current());

}  // namespace orvo::store::edit_leases
