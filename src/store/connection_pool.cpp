#include "store/connection_pool.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <utility>

namespace orvo::store {

// --- Lease ---

Lease::Lease(Database db) : Lease(nullptr, std::move(db)) {}

Lease::Lease(ConnectionPool* pool, Database db)
    : pool_(pool),
      db_(std::make_unique<Database>(std::move(db))),
      exceptions_(std::uncaught_exceptions()) {
  if (pool_) ++pool_->lent_;
}

Lease::Lease(Lease&& other) noexcept
    : pool_(std::exchange(other.pool_, nullptr)),
      db_(std::move(other.db_)),
      exceptions_(other.exceptions_) {}

Lease& Lease::operator=(Lease&& other) noexcept {
  if (this != &other) {
    end();
    pool_ = std::exchange(other.pool_, nullptr);
    db_ = std::move(other.db_);
    exceptions_ = other.exceptions_;
  }
  return *this;
}

Lease::~Lease() {
  end();
}

void Lease::end() noexcept {
  // A lease given up by an exception may leave its connection in any state
  // the code it ran through could not tidy.
  if (db_ && pool_ && std::uncaught_exceptions() <= exceptions_) pool_->give_back(std::move(db_));
  if (pool_) --pool_->lent_;
  db_.reset();
  pool_ = nullptr;
}

Lease Lease::another(std::source_location where) const {
  if (pool_) return pool_->lend(where);
  return Lease(Database::open(db_->address(), Database::Mode::kExisting, where));
}

// --- ConnectionPool ---

size_t ConnectionPool::default_keep() {
  return 2 * std::max(1u, std::thread::hardware_concurrency());
}

Lease ConnectionPool::lend(std::source_location where) {
  for (;;) {
    std::unique_ptr<Database> db;
    {
      std::lock_guard lock(mutex_);
      if (idle_.empty()) break;
      db = std::move(idle_.back());
      idle_.pop_back();
    }
    // The server may have dropped it while it was idle; closed outside the lock.
    if (db->reusable()) return Lease(this, std::move(*db));
  }
  // Opened outside the lock: opening may wait for the database.
  Lease fresh(this, Database::open(address_, Database::Mode::kExisting, where));
  ++opened_;
  return fresh;
}

void ConnectionPool::give_back(std::unique_ptr<Database> db) noexcept {
  // What one user had the connection watch, the next one does not want.
  db->observe({});
  if (!db->reusable()) return;
  {
    std::lock_guard lock(mutex_);
    if (idle_.size() < keep_) {
      idle_.push_back(std::move(db));
      return;
    }
  }
  // One too many closes here, outside the lock: closing may wait for the server.
}

size_t ConnectionPool::idle() {
  std::lock_guard lock(mutex_);
  return idle_.size();
}

// --- ConnectionPools ---

ConnectionPool& ConnectionPools::of(const std::string& address) {
  std::lock_guard lock(mutex_);
  std::unique_ptr<ConnectionPool>& pool = pools_[address];
  if (!pool) pool = std::make_unique<ConnectionPool>(address, keep_each_);
  return *pool;
}

size_t ConnectionPools::opened() {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  for (const auto& [address, pool] : pools_) n += pool->opened();
  return n;
}

size_t ConnectionPools::lent() {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  for (const auto& [address, pool] : pools_) n += pool->lent();
  return n;
}

size_t ConnectionPools::idle() {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  for (const auto& [address, pool] : pools_) n += pool->idle();
  return n;
}

Lease lend_or_open(ConnectionPools* pools, const std::string& address, std::source_location where) {
  if (pools) return pools->lend(address, where);
  return Lease(Database::open(address, Database::Mode::kExisting, where));
}

}  // namespace orvo::store
