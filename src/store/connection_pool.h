// A few connections to one database that threads take turns with, for the
// short statements a server runs on every request (its shared sessions, the
// login brake): no connection is opened per statement, and no thread waits
// for another's statement.
//
// `lend` hands out an idle connection, or opens one when none is idle; the
// connection comes back when the lease ends. At most `keep` idle ones are
// kept. A connection whose statement failed is dropped, not kept, so a
// broken one does not come round again. Thread-safe.
#pragma once

#include <filesystem>
#include <mutex>
#include <type_traits>
#include <vector>

#include "store/database.h"

namespace orvo::store {

class ConnectionPool {
 public:
  explicit ConnectionPool(std::filesystem::path file, size_t keep = 8)
      : file_(std::move(file)), keep_(keep) {}

  // Runs `body` with a connection of the pool and returns what it returns;
  // when it throws, the exception goes on and the connection is closed.
  template <class Body>
  auto with(Body&& body) {
    Database db = take();
    if constexpr (std::is_void_v<decltype(body(db))>) {
      body(db);
      give_back(std::move(db));
    } else {
      auto result = body(db);
      give_back(std::move(db));
      return result;
    }
  }

 private:
  Database take();
  void give_back(Database db);

  const std::filesystem::path file_;
  const size_t keep_;
  std::mutex mutex_;
  std::vector<Database> idle_;
};

}  // namespace orvo::store
