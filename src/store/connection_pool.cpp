#include "store/connection_pool.h"

namespace orvo::store {

Database ConnectionPool::take() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      Database db = std::move(idle_.back());
      idle_.pop_back();
      return db;
    }
  }
  // Opened outside the lock: opening may wait for the database.
  return Database::open(file_);
}

void ConnectionPool::give_back(Database db) {
  std::lock_guard lock(mutex_);
  if (idle_.size() < keep_) idle_.push_back(std::move(db));
}

}  // namespace orvo::store
