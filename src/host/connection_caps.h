// How many connections are open, of each client address and in all, so
// that one client (or a crowd) cannot take every connection the server has.
// Thread-safe.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace orvo::host {

class ConnectionCaps : public std::enable_shared_from_this<ConnectionCaps> {
 public:
  // A connection counted while the ticket lives.
  class Ticket {
   public:
    Ticket(std::shared_ptr<ConnectionCaps> caps, std::string address)
        : caps_(std::move(caps)), address_(std::move(address)) {}
    ~Ticket();
    Ticket(Ticket&& other) noexcept = default;
    Ticket& operator=(Ticket&&) = delete;

   private:
    std::shared_ptr<ConnectionCaps> caps_;
    std::string address_;
  };

  ConnectionCaps(size_t per_address, size_t total) : per_address_(per_address), total_(total) {}

  // nullopt when the address or the server already has its most.
  std::optional<Ticket> admit(const std::string& address);
  size_t open() const;

 private:
  void release(const std::string& address);

  const size_t per_address_, total_;
  mutable std::mutex mutex_;
  size_t open_ = 0;
  std::unordered_map<std::string, size_t> by_address_;
};

}  // namespace orvo::host
