// Connections to a database kept open between requests, so that a request
// does not pay for a connect (on PostgreSQL a TCP connect, the login and
// preparing its statements again; on SQLite an open and compiling them).
//
//   Lease            one connection for as long as it lives: lent by a pool
//                    and given back when it ends, or a connection of its own
//                    (from `Database::open`) that closes when it ends.
//   ConnectionPool   the idle connections to one address. `lend` hands out
//                    an idle one, or opens one when none is idle; at most
//                    `keep` idle ones are kept, the rest close. There is no
//                    bound on the connections lent at once: a request never
//                    waits for another's connection, and a pool holds open
//                    at most `keep` more than the requests under way use.
//   ConnectionPools  one pool per address, for a server that reads the
//                    address of its database on every request.
//
// A connection goes back to the pool only when it is fit for the next
// request: outside any transaction, with no result of it still being read,
// not given up while an exception unwound its lease, and reachable as far as
// the engine can tell without asking the server (one that a statement found
// lost never is). Anything else is closed. An
// idle connection is checked again when it is lent, so one that the server
// dropped meanwhile (a restart, a terminated backend) is closed, not lent.
//
// Pools are thread-safe; a lease is used by one thread at a time, and its
// pool must outlive it.
#pragma once

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

#include "store/database.h"

namespace orvo::store {

class ConnectionPool;

class Lease {
 public:
  // A connection of its own, not from any pool: closed when the lease ends.
  // Not explicit: wherever a lease is taken, a connection opened for it will do.
  Lease(Database db);
  Lease(Lease&& other) noexcept;
  Lease& operator=(Lease&& other) noexcept;
  ~Lease();

  Database& operator*() const { return *db_; }
  Database* operator->() const { return db_.get(); }

  // Another connection to the same database, for another thread: from the
  // same pool, or opened afresh when this one has no pool.
  Lease another(std::source_location where = std::source_location::current()) const;

 private:
  friend class ConnectionPool;
  Lease(ConnectionPool* pool, Database db);
  void end() noexcept;

  ConnectionPool* pool_ = nullptr;
  std::unique_ptr<Database> db_;
  // Exceptions already under way when the lease began; more at its end
  // mean it ends by one.
  int exceptions_ = 0;
};

class ConnectionPool {
 public:
  // Idle connections kept when none is asked for: two for each hardware thread.
  static size_t default_keep();

  explicit ConnectionPool(std::string address, size_t keep = default_keep())
      : address_(std::move(address)), keep_(keep) {}
  ConnectionPool(const ConnectionPool&) = delete;
  ConnectionPool& operator=(const ConnectionPool&) = delete;

  // An idle connection, or a new one when none is idle (throws DbError when
  // it cannot be opened).
  Lease lend(std::source_location where = std::source_location::current());

  // Runs `body` with a lent connection and returns what it returns.
  template <class Body>
  auto with(Body&& body, std::source_location where = std::source_location::current()) {
    Lease db = lend(where);
    return body(*db);
  }

  const std::string& address() const { return address_; }
  // Connections this pool has opened so far, those lent now, and those idle now.
  size_t opened() const { return opened_; }
  size_t lent() const { return lent_; }
  size_t idle();

 private:
  friend class Lease;
  void give_back(std::unique_ptr<Database> db) noexcept;

  const std::string address_;
  const size_t keep_;
  std::atomic<size_t> opened_{0};
  std::atomic<size_t> lent_{0};
  std::mutex mutex_;
  std::vector<std::unique_ptr<Database>> idle_;
};

class ConnectionPools {
 public:
  // `keep_each`: the idle connections each address keeps.
  explicit ConnectionPools(size_t keep_each = ConnectionPool::default_keep())
      : keep_each_(keep_each) {}
  ConnectionPools(const ConnectionPools&) = delete;
  ConnectionPools& operator=(const ConnectionPools&) = delete;

  // The pool of `address`, made at its first use; it lives as long as this.
  ConnectionPool& of(const std::string& address);
  Lease lend(const std::string& address,
             std::source_location where = std::source_location::current()) {
    return of(address).lend(where);
  }
  // Connections opened so far, lent now and idle now, over every address.
  size_t opened();
  size_t lent();
  size_t idle();

 private:
  const size_t keep_each_;
  std::mutex mutex_;
  std::map<std::string, std::unique_ptr<ConnectionPool>> pools_;
};

// A connection to `address`: lent from `pools`, or opened afresh when
// `pools` is null (a test, a command that runs once).
Lease lend_or_open(ConnectionPools* pools, const std::string& address,
                   std::source_location where = std::source_location::current());

}  // namespace orvo::store
