#include "store/init_claim.h"

namespace orvo::store {

namespace {

// The first half of the lock's key, apart from every other advisory lock of
// the engine; the second is the schema's hash, so that sites in other schemas
// of the same database claim apart.
constexpr int kInitLock = 0x696e6974;

constexpr const char* kTryClaim = "SELECT pg_try_advisory_lock(?, hashtext(current_schema()))";

}  // namespace

std::optional<InitClaim> InitClaim::take(const std::string& address, std::source_location where) {
  Database db = Database::open(address, Database::Mode::kExisting, where);
  if (db.query(kTryClaim, {kInitLock}, where).field(0, where).integer() == 0) return std::nullopt;
  return InitClaim(std::move(db));
}

}  // namespace orvo::store
