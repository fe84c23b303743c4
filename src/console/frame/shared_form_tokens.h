// The editor's form tokens kept in the database (table `FormToken`), so that
// a form shown by one server may be sent to another, and a form sent twice to
// two servers still stores one article. Keyed by a digest of the session id,
// never the id. A claim that finds the token held by a run (here or on
// another server) asks again every moment until that run ends. Thread-safe.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "console/frame/form_tokens.h"
#include "store/connection_pool.h"

namespace orvo::console {

class SharedFormTokens final : public FormTokens {
 public:
  // On connections of `pool`, which must outlive the tokens.
  explicit SharedFormTokens(store::ConnectionPool& pool) : pool_(pool) {}
  // On a pool of their own, to the database at `address`.
  explicit SharedFormTokens(std::string address)
      : own_pool_(std::make_unique<store::ConnectionPool>(std::move(address))), pool_(*own_pool_) {}

  std::string issue(const std::string& session_id) override;
  Claimed claim(const std::string& session_id, const std::string& token) override;
  void settle(const std::string& session_id, const std::string& token,
              std::string news_id) override;
  void release(const std::string& session_id, const std::string& token) override;

 private:
  std::unique_ptr<store::ConnectionPool> own_pool_;
  store::ConnectionPool& pool_;
};

}  // namespace orvo::console
