/*
 * Counts open connections per address and in all under one mutex: admit raises both counts, and
 * the ticket's destructor lowers them.
 */
#include "host/connection_caps.h"

namespace orvo::host {

ConnectionCaps::Ticket::~Ticket() {
  // A moved-from ticket holds null, so each admission is released once.
  if (caps_) caps_->release(address_);
}

std::optional<ConnectionCaps::Ticket> ConnectionCaps::admit(const std::string& address) {
  {
    std::lock_guard lock(mutex_);
    size_t& mine = by_address_[address];
    if (open_ >= total_ || mine >= per_address_) {
      // The lookup above inserted a zero entry; without this, refused addresses would pile up.
      if (mine == 0) by_address_.erase(address);
      return std::nullopt;
    }
    ++mine;
    ++open_;
  }
  return Ticket(shared_from_this(), address);
}

size_t ConnectionCaps::open() const {
  std::lock_guard lock(mutex_);
  return open_;
}

void ConnectionCaps::release(const std::string& address) {
  std::lock_guard lock(mutex_);
  --open_;
  if (const auto it = by_address_.find(address); it != by_address_.end() && --it->second == 0)
    by_address_.erase(it);
}

}  // namespace orvo::host
