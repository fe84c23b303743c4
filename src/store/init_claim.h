// The claim that one `orvopro init` holds on a PostgreSQL database while it
// makes a site there, so that a second init at the same moment is turned
// away before it makes anything instead of meeting the first one's rows.
//
// The claim is an advisory lock of the server, one per schema (where a
// site's tables go), held by a connection of its own: it ends with the
// claim, or with the connection when the program dies.
#pragma once

#include <optional>
#include <source_location>
#include <string>

#include "store/database.h"

namespace orvo::store {

class InitClaim {
 public:
  // Claims the schema that connections to `address` (a PostgreSQL address)
  // work in; nullopt while another connection holds the claim. Throws
  // DbError when the database cannot be reached.
  static std::optional<InitClaim> take(
      const std::string& address, std::source_location where = std::source_location::current());

 private:
  explicit InitClaim(Database db) : db_(std::move(db)) {}
  Database db_;  // closing it ends the claim
};

}  // namespace orvo::store
